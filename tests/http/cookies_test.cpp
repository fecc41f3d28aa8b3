/*
 * Checks the text handling behind cookie lists with tables of inputs and expected results. Merging
 * two lists comes first, then smaller operations: taking a pair's name, looking a name up,
 * dropping repeated members, cutting text into characters and searching an array. Lists are joined
 * by a semicolon and a space. A double-byte character counts as one unit, so a semicolon or equals
 * sign that is its second byte separates nothing. Table loops name their row through SCOPED_TRACE,
 * so a failure shows which input broke.
 */
#include "http/cookies.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>

using namespace platform;
using namespace http;

// The merged list holds the received pairs, then those sent pairs whose name was not received. A
// pair ending in "=deleted" takes the sent pairs of its name out and does not appear in the result
// itself. Both arguments are also outputs: the sent text ends up equal to the merged list.
TEST(MergeCookies, ReceivedFirstThenUnrenewedSentPairs) {
    struct Row {
        const char* name;
        Text sent;
        Text received;
        Text merged;
        // What the received argument holds after the call. Its deleting pairs and repeats stay;
        // only outer spaces go, and a final ";" gets a space behind it, so " x=1; " becomes "x=1;
        // ".
        Text received_after;
    };
    // In the first row "sid=2" replaces "sid=1" because the names match, and "lang=en" follows the
    // received pairs because nothing renewed it. In the row "note=x=deleted" the name is "note",
    // cut at the first "=", while the deleting test looks at the end of the pair, so "note=1" is
    // removed.
    static const Row rows[] = {
        {"received renews a sent pair", "sid=1; lang=en", "sid=2; seen=yes",
         "sid=2; seen=yes; lang=en", "sid=2; seen=yes"},
        {"received deleting pair removes and goes", "sid=1; cart=3;", "cart=deleted", "sid=1",
         "cart=deleted"},
        {"first of a sent name, repeats of received", "a=1; a=2; b=1", "x=1; x=1; x=2",
         "x=1; x=2; a=1; b=1", "x=1; x=1; x=2"},
        {"deleting pair removes every sent pair of its name", "a=1; a=2; b=1", "a=deleted", "b=1",
         "a=deleted"},
        {"both empty", "", "", "", ""},
        {"sent empty", "", "a=1; b=deleted; a=1; a=2", "a=1; a=2", "a=1; b=deleted; a=1; a=2"},
        {"received empty", "a=1; b=deleted; a=2; c=3", "", "a=1; c=3", ""},
        {"spaces around a list", " sid=1 ", "", "sid=1", ""},
        {"full-width spaces around a list", hex_text("A1 A1") + "sid=1" + hex_text("A1 A1"), "",
         "sid=1", ""},
        {"received ending in ; gets its space", "", " x=1; ", "x=1", "x=1; "},
        {"semicolon without space separates nothing", "a=1;b=2", "b=3", "b=3; a=1;b=2", "b=3"},
        {"names compare exactly", "sid=1", "SID=2", "SID=2; sid=1", "SID=2"},
        {"names are trimmed", "x=0; a =1", " a=2", "a=2; x=0", "a=2"},
        {"deleting test on the last eight bytes", "note=1", "note=x=deleted", "", "note=x=deleted"},
        {"DELETED is no deleting pair", "x=1", "x=DELETED", "x=DELETED", "x=DELETED"},
        {"deleted2 is no deleting pair", "x=1", "x=deleted2", "x=deleted2", "x=deleted2"},
        {"sent deleting pair goes too", "x=deleted; y=1", "", "y=1", ""},
        {"empty members at most once", "a=1; ; b=2; ; c=3", "", "a=1; ; b=2; c=3", ""},
        {"empty member last goes with the final separator", "a=1; ; ", "", "a=1", ""},
        {"separators only", "; ; ", ";", "", "; "},
        {"pairs without =", "flag; b=1", "flag", "flag; b=1", "flag"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The call writes through both pointers, so it works on copies and the constant rows stay
        // intact.
        Text sent = row.sent;
        Text received = row.received;
        const Text merged = merge_cookies(&sent, &received);
        EXPECT_EQ(merged, row.merged);
        EXPECT_EQ(sent, row.merged);
        EXPECT_EQ(received, row.received_after);
    }
}

// A byte such as 0x81 starts a two-byte character and takes the next byte with it, whatever that
// byte would mean alone. Splitting and name matching must both respect this, or a value could be
// cut in half and its tail taken for another cookie.
TEST(MergeCookies, DoubleByteCharactersHideTheirTrailBytes) {
    struct Row {
        const char* name;
        Text sent;
        Text received;
        Text merged;
        Text received_after;
    };
    // 0x3B is ";" and 0x3D is "=" when they stand alone; behind 0x81 they are merely second bytes.
    const Text trail_semicolon = hex_text("81 3B");
    const Text trail_equals = hex_text("81 3D");
    // In the first row 0x81 swallows the ";", so the sent text is a single pair named "a". The
    // received "b=2" therefore renews nothing, and the "b=1" inside that value survives.
    const Row rows[] = {
        {"trail ; before a space does not split", "a=" + hex_text("81") + "; b=1", "b=2",
         "b=2; a=" + hex_text("81") + "; b=1", "b=2"},
        {"trail = does not end the name", trail_equals + "=1", trail_equals + "=2",
         trail_equals + "=2", trail_equals + "=2"},
        {"name holding a trail = differs from its lead part", "a" + trail_equals + "=1", "a=2",
         "a=2; a" + trail_equals + "=1", "a=2"},
        {"double-byte values", "n=" + hex_text("D6 D0"), "m=" + trail_semicolon + "x",
         "m=" + trail_semicolon + "x; n=" + hex_text("D6 D0"), "m=" + trail_semicolon + "x"},
        {"lone lead byte at the end", "a=" + hex_text("81"), "", "a=" + hex_text("81"), ""},
        {"lone lead byte before a sent pair", "b=1", "a=" + hex_text("81"),
         "a=" + hex_text("81") + "; b=1", "a=" + hex_text("81")},
        // The last byte is tested alone, so the space is appended even behind a trail ";",
        // and it then stays part of the pair.
        {"trail ; at the end", "", "x=" + trail_semicolon, "x=" + trail_semicolon + " ",
         "x=" + trail_semicolon + " "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Text sent = row.sent;
        Text received = row.received;
        const Text merged = merge_cookies(&sent, &received);
        EXPECT_EQ(to_hex(merged), to_hex(row.merged));
        EXPECT_EQ(to_hex(sent), to_hex(row.merged));
        EXPECT_EQ(to_hex(received), to_hex(row.received_after));
    }
}

// The name is everything before the first "=" that is a character of its own, with ordinary and
// full-width spaces trimmed from both ends. Without such an "=" the whole pair is the name.
TEST(CookieName, BytesBeforeTheFirstEqualsTrimmed) {
    struct Row {
        const char* name;
        Text pair;
        Text cookie_name;
    };
    // For " a =1" the part before "=" is " a ", which trims to "a". A tab is not trimmed, so " \ta
    // =1" gives "\ta".
    const Row rows[] = {
        {"first = wins", "a=b=c", "a"},
        {"no = is all name", "flag", "flag"},
        {"empty name", "=x", ""},
        {"spaces trimmed", " a =1", "a"},
        {"full-width spaces trimmed", hex_text("A1 A1") + "a" + hex_text("A1 A1") + "=1", "a"},
        {"tab stays", " \ta =1", "\ta"},
        {"empty pair", "", ""},
        {"trail = is not found", hex_text("81 3D") + "=1", hex_text("81 3D")},
        {"only a trail =", "a" + hex_text("81 3D") + "b", "a" + hex_text("81 3D") + "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cookie_name(row.pair), row.cookie_name);
    }
}

TEST(CookieListHas, ComparesComputedNamesWithTheWantedNameAsGiven) {
    // The computed names are "a", "b" and the empty name.
    const TextArray pairs{"a=1", " b =2", "=x"};
    EXPECT_TRUE(cookie_list_has(pairs, "a"));
    EXPECT_TRUE(cookie_list_has(pairs, "b"));
    EXPECT_TRUE(cookie_list_has(pairs, ""));
    // Only the names from the list are trimmed. The wanted name is compared as it stands, so its
    // leading space prevents a match.
    EXPECT_FALSE(cookie_list_has(pairs, " b"));
    EXPECT_FALSE(cookie_list_has(pairs, "B"));
    EXPECT_FALSE(cookie_list_has(pairs, "a=1"));
    // An empty list has no members, not one member with an empty name.
    EXPECT_FALSE(cookie_list_has(TextArray{}, ""));
    EXPECT_FALSE(cookie_list_has(TextArray{}, "a"));
}

// The first occurrence of a member stays in place and later equal ones go, so the order is kept. A
// separator left at the end is dropped as well.
TEST(DedupeList, DropsMembersEqualToAnEarlierOne) {
    struct Row {
        const char* name;
        Text list;
        // Three cases: a non-empty separator splits the list into members, an empty one returns
        // the list unchanged, and nullopt treats each character as a member.
        std::optional<std::string_view> separator;
        Text result;
    };
    // "a; ; ; b" has the members "a", empty, empty and "b"; the second empty one goes, which
    // leaves "a; ; b". Where 0x81 takes each ";", no separator is found and the text comes back
    // whole, its ending included.
    const Row rows[] = {
        {"repeats", "b; a; b; a", "; ", "b; a"},
        {"final separator", "a; b; ", "; ", "a; b"},
        {"empty members", "a; ; ; b", "; ", "a; ; b"},
        {"empty separator keeps the list", "b; a; b", "", "b; a; b"},
        {"empty separator keeps an empty list", "", "", ""},
        {"empty list", "", "; ", ""},
        {"empty list without separator", "", std::nullopt, ""},
        {"separators only", "; ; ", "; ", ""},
        {"case counts", "a; A; a", "; ", "a; A"},
        {"characters", "abca", std::nullopt, "abc"},
        {"CR LF is one character", "a\r\nb\r\n", std::nullopt, "a\r\nb"},
        {"double-byte characters", hex_text("B0 A1 B0 A1") + "a", std::nullopt,
         hex_text("B0 A1") + "a"},
        {"0x80 stands alone", hex_text("80 80 41"), std::nullopt, hex_text("80 41")},
        {"trail ; does not split", "a" + hex_text("81") + "; a" + hex_text("81") + "; ", "; ",
         "a" + hex_text("81") + "; a" + hex_text("81") + "; "},
        {"lone lead byte at the end", "x; " + hex_text("81"), "; ", "x; " + hex_text("81")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(to_hex(dedupe_list(row.list, row.separator)), to_hex(row.result));
    }
}

// A double-byte character and a CR LF pair each form one element. The lead byte is considered
// first: in 81 0D 0A it takes the CR, and the LF is left as an element of its own.
TEST(SplitCharacters, OneElementPerCharacter) {
    struct Row {
        const char* name;
        Text source;
        TextArray characters;
    };
    const Row rows[] = {
        {"empty", "", {}},
        {"single bytes", "ab", {"a", "b"}},
        {"two double-byte characters",
         hex_text("B0 A1 D6 D0"),
         {hex_text("B0 A1"), hex_text("D6 D0")}},
        {"lead byte as the last byte", "a" + hex_text("81"), {"a", hex_text("81")}},
        {"0x80 alone", hex_text("80 41"), {hex_text("80"), "A"}},
        {"CR LF together", "a\r\n", {"a", "\r\n"}},
        {"CR not followed by LF", "\ra", {"\r", "a"}},
        {"LF alone", "\n\r", {"\n", "\r"}},
        {"lead byte takes a CR", hex_text("81 0D 0A"), {hex_text("81 0D"), "\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with old elements to show that the call replaces the array's contents and does
        // not append to them.
        TextArray characters{"left", "over"};
        EXPECT_EQ(split_characters(row.source, &characters),
                  static_cast<int>(row.characters.size()));
        EXPECT_EQ(characters, row.characters);
    }
}

// Positions count from 1 and -1 means not found, so a result cannot be used directly as a C++
// index.
TEST(ArrayFindText, FirstEqualElement) {
    const TextArray items{"x", "", "y", "x", ""};
    EXPECT_EQ(array_find_text(items, "x"), 1);
    // Empty text is an ordinary value here: it matches the empty element at position 2, and the
    // later one at position 5 is not reached.
    EXPECT_EQ(array_find_text(items, ""), 2);
    EXPECT_EQ(array_find_text(items, "y"), 3);
    EXPECT_EQ(array_find_text(items, "X"), -1);
    EXPECT_EQ(array_find_text(items, "z"), -1);
    EXPECT_EQ(array_find_text(TextArray{}, ""), -1);
}
