/*
 * Checks the byte-string functions for text that mixes single-byte and double-byte characters:
 * search, split, replace, cut, case, trim and conversion to and from numbers. Positions are
 * one-based byte positions, and -1 means not found. A lead byte takes the following byte with it,
 * so whether a byte is a character of its own depends on what stands before it, and a search may
 * match only on a character start. One test compares the searches on generated texts with a plain
 * stepping loop; most of the others walk tables of named rows.
 */
#include "platform/text.h"
#include "tests/support/hex.h"
#include "tests/support/stepped_starts.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>

using namespace platform;

namespace {

// A run of double-byte characters whose second byte is "[", ahead of a real "[".
const Text trail_brackets_then_bracket = repeat_text(1000, "\x81[") + "[";

// Texts of lead bytes, brackets and letters, where second bytes and matches mix densely; every
// other one long enough for the searches' 16-byte blocks.
std::vector<Text> mixed_texts() {
    // The fixed seed and the plain remainder give the same texts on each run and platform, as the
    // C++ standard fixes the output of mt19937 but not that of the distributions.
    std::mt19937 random(7);
    // The values 0x81 and 0xA1 can be lead or second bytes, and the other three can be second
    // bytes too, so the role of a byte follows from its place. The array has no closing zero, so
    // sizeof is 5.
    const char alphabet[] = {'\x81', '\xA1', '[', 'a', 'A'};
    std::vector<Text> texts;
    for (int i = 0; i < 2000; ++i) {
        Text text;
        for (std::size_t length = random() % (i % 2 == 0 ? 12 : 48); length > 0; --length) {
            text += alphabet[random() % sizeof alphabet];
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(TextSearch, AgreesWithSteppingFromByteOne) {
    const Text subs[] = {"[", "[[", "a[", "\x81[", "\xA1\xA1", "A"};
    for (const Text& text : mixed_texts()) {
        // The expected answers come from trying each character start in turn, so a wrong shortcut
        // in the searches shows up as a difference.
        const std::vector<bool> starts = character_starts(text);
        for (const Text& sub : subs) {
            SCOPED_TRACE(testing::Message() << "text " << to_hex(text) << ", sub " << to_hex(sub));
            std::vector<int> found;
            std::vector<int> found_ignoring_case;
            // Written as a sum, because text.size() - sub.size() would wrap around when the text
            // is the shorter one.
            for (std::size_t at = 0; at + sub.size() <= text.size(); ++at) {
                if (!starts[at]) {
                    continue;
                }
                if (text.compare(at, sub.size(), sub) == 0) {
                    found.push_back(static_cast<int>(at + 1));
                }
                // The slice begins on a character start, so to_lower folds its single-byte letters
                // and leaves second bytes exact, as the search has to.
                if (to_lower(text.substr(at, sub.size())) == to_lower(sub)) {
                    found_ignoring_case.push_back(static_cast<int>(at + 1));
                }
            }
            EXPECT_EQ(find_text(text, sub), found.empty() ? -1 : found.front());
            EXPECT_EQ(find_text_last(text, sub), found.empty() ? -1 : found.back());
            EXPECT_EQ(find_text(text, sub, 1, true),
                      found_ignoring_case.empty() ? -1 : found_ignoring_case.front());
            EXPECT_EQ(find_text_last(text, sub, std::nullopt, true),
                      found_ignoring_case.empty() ? -1 : found_ignoring_case.back());
            // One-based, and it can fall inside a double-byte character: 5 bytes give 3.
            const int middle = text_byte_length(text) / 2 + 1;
            int first_from_middle = -1;
            int last_before_middle = -1;
            for (const int position : found) {
                if (position >= middle && first_from_middle == -1) {
                    first_from_middle = position;
                }
                // The whole occurrence has to lie before middle: a two-byte sub at 3 fits before
                // 5, since 3 + 2 <= 5, but not before 4.
                if (position + text_byte_length(sub) <= middle) {
                    last_before_middle = position;
                }
            }
            // Skips only the empty text, where middle is 1 and the length 0.
            if (middle <= text_byte_length(text)) {
                EXPECT_EQ(find_text(text, sub, middle), first_from_middle);
            }
            EXPECT_EQ(find_text_last(text, sub, middle), middle <= 1 ? -1 : last_before_middle);
        }
    }
}

// Equal bytes alone are no match: in B0 A1 A1 A1 the bytes A1 A1 occur at 2, across two
// characters, but the answer is 3. In 81 81 81 5B the third 81 pairs with 5B, so there is no "["
// to find.
TEST(FindText, FindsTheFirstOccurrenceOnACharacterStart) {
    const struct {
        const char* name;
        Text text;
        // An empty sub gives 1, even from a later start, as long as the start lies within the
        // text; past the last byte, or in the empty text, it gives -1.
        Text sub;
        // Zero and negative starts read as byte 1. A start inside a character moves on to the next
        // one: in 81 5B 5B, start 2 passes over the second byte 5B and finds byte 3.
        int start;
        // Only letters fold. The pairs { and [, and ` and @, differ by 0x20 just like the two
        // cases of a letter, so setting that bit blindly would match them.
        bool ignore_case;
        int expected;
    } cases[] = {
        {"first occurrence", "abcabc", "bc", 1, false, 2},
        {"from a later start", "abcabc", "bc", 3, false, 5},
        {"start on the occurrence", "abcabc", "bc", 5, false, 5},
        {"start 0 means byte 1", "abcabc", "bc", 0, false, 2},
        {"negative start means byte 1", "abcabc", "bc", -5, false, 2},
        {"start on the last byte", "abcabc", "c", 6, false, 6},
        {"start beyond the last byte", "abcabc", "c", 7, false, -1},
        {"missing", "abcabc", "x", 1, false, -1},
        {"sub longer than the text", "ab", "abc", 1, false, -1},
        {"whole text", "abc", "abc", 1, false, 1},
        {"empty sub", "ab", "", 1, false, 1},
        {"empty sub from a later start", "ab", "", 2, false, 1},
        {"empty sub beyond the end", "ab", "", 3, false, -1},
        {"empty sub in the empty text", "", "", 1, false, -1},
        {"empty text", "", "a", 1, false, -1},
        {"second byte of a character", hex_text("81 5B 5B"), "[", 1, false, 3},
        {"only a second byte", hex_text("81 5B"), "[", 1, false, -1},
        {"two lead bytes make one character", hex_text("81 81 5B"), "[", 1, false, 3},
        {"odd run of lead bytes", hex_text("81 81 81 5B"), "[", 1, false, -1},
        {"start on a second byte", hex_text("81 5B 5B"), "[", 2, false, 3},
        {"start on a second byte, nothing after", hex_text("81 5B 78"), "[", 2, false, -1},
        {"lone lead byte at the end", hex_text("61 81"), hex_text("81"), 1, false, 2},
        {"double-byte sub", hex_text("D6 D0 CE C4 D6 D0"), hex_text("D6 D0"), 2, false, 5},
        {"double-byte sub across two characters", hex_text("B0 A1 A1 A1"), hex_text("A1 A1"), 1,
         false, 3},
        {"sub beginning on a second byte", hex_text("81 41 42"), "AB", 1, false, -1},
        {"many second bytes before the match", trail_brackets_then_bracket, "[", 1, false, 2001},
        {"case counts by default", "Xabc", "x", 1, false, -1},
        {"ignoring case", "Xabc", "x", 1, true, 1},
        {"ignoring case, upper sub", "abc", "B", 1, true, 2},
        {"ignoring case, longer sub", "xxSeT-CoOkIe:", "set-cookie:", 1, true, 3},
        {"ignoring case folds letters only", "{", "[", 1, true, -1},
        {"ignoring case folds letters only, @ and `", "`", "@", 1, true, -1},
        {"ignoring case skips second bytes", hex_text("81 41 61"), "a", 1, true, 3},
        {"ignoring case, double-byte sub", hex_text("61 D6 D0"), hex_text("D6 D0"), 1, true, 2},
        {"ignoring case, second byte kept exact", hex_text("D6 41"), hex_text("D6 61"), 1, true,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_text(c.text, c.sub, c.start, c.ignore_case), c.expected);
    }
}

// A backward search can't judge a byte by its neighbour alone: 5B after 81 is a character of its
// own in 81 81 5B but a second byte in 81 81 81 5B. The length of the run of lead bytes before it
// decides.
TEST(FindTextLast, FindsTheLastOccurrenceBeforeTheStart) {
    const struct {
        const char* name;
        Text text;
        Text sub;
        // The occurrence has to end before this position; without one the whole text is searched.
        // Handing back the last result therefore walks leftward: in a:b:c the answers are 4, then
        // 2, then -1. Starts of 1 or less leave no room and give -1, even for an empty sub.
        std::optional<int> start;
        bool ignore_case;
        int expected;
    } cases[] = {
        {"whole text", "a:b:c", ":", std::nullopt, false, 4},
        {"start after the occurrence", "a:b:c", ":", 5, false, 4},
        {"start on the occurrence", "a:b:c", ":", 4, false, 2},
        {"previous result as start", "a.b.c", ".", 2, false, -1},
        {"start 2", "a:b:c", ":", 2, false, -1},
        {"start 1", "a:b:c", ":", 1, false, -1},
        {"start 0", "a:b:c", ":", 0, false, -1},
        {"negative start", "a:b:c", ":", -3, false, -1},
        {"start far beyond the end", "a:b:c", ":", 100, false, 4},
        {"occurrence must end before the start", "abab", "ab", 4, false, 1},
        {"occurrence ending right before the start", "abab", "ab", 5, false, 3},
        {"missing", "abc", "x", std::nullopt, false, -1},
        {"at byte 1", "abc", "a", std::nullopt, false, 1},
        {"empty sub", "ab", "", std::nullopt, false, 1},
        {"empty sub with start 2", "ab", "", 2, false, 1},
        {"empty sub with start 1", "ab", "", 1, false, -1},
        {"empty sub in the empty text", "", "", std::nullopt, false, -1},
        {"empty text", "", "a", std::nullopt, false, -1},
        {"second byte at the end", hex_text("5B 81 5B"), "[", std::nullopt, false, 1},
        {"after a second byte", hex_text("81 5B 5B"), "[", std::nullopt, false, 3},
        {"only a second byte", hex_text("81 5B 78"), "[", std::nullopt, false, -1},
        {"odd run of lead bytes", hex_text("81 81 81 5B 5B"), "[", std::nullopt, false, 5},
        {"odd run of lead bytes, start cuts", hex_text("81 81 81 5B 5B"), "[", 5, false, -1},
        {"double-byte sub across two characters", hex_text("B0 A1 A1 A1"), hex_text("A1 A1"),
         std::nullopt, false, 3},
        {"double-byte sub across two characters, start cuts", hex_text("B0 A1 A1 A1"),
         hex_text("A1 A1"), 4, false, -1},
        {"many second bytes after the match", "[" + repeat_text(1000, "\x81["), "[", std::nullopt,
         false, 1},
        {"case counts by default", "xAyA", "a", std::nullopt, false, -1},
        {"ignoring case", "xAyA", "a", std::nullopt, true, 4},
        {"ignoring case skips second bytes", hex_text("61 81 41"), "A", std::nullopt, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_text_last(c.text, c.sub, c.start, c.ignore_case), c.expected);
    }
}

TEST(SplitText, CutsAtEverySeparatorOnACharacterStart) {
    const struct {
        const char* name;
        Text text;
        Text separator;
        // Stops the split after this many pieces and drops the rest: a,b,c with 2 gives "a" and
        // "b", not "b,c" as the last piece. Zero gives no pieces.
        std::optional<int> max_count;
        // One empty piece at the end is dropped: "a," gives one piece, and "a,," gives "a" and an
        // empty one. An empty text gives no pieces, while an empty separator leaves the text
        // whole.
        TextArray expected;
    } cases[] = {
        {"pieces in order", "a,b,c", ",", std::nullopt, {"a", "b", "c"}},
        {"empty piece between separators", "a,,b", ",", std::nullopt, {"a", "", "b"}},
        {"empty piece before the first separator", ",a", ",", std::nullopt, {"", "a"}},
        {"trailing empty piece dropped", "a,", ",", std::nullopt, {"a"}},
        {"only the last empty piece dropped", "a,,", ",", std::nullopt, {"a", ""}},
        {"empty text", "", ",", std::nullopt, {}},
        {"empty separator", "abc", "", std::nullopt, {"abc"}},
        {"no separator", "abc", ";", std::nullopt, {"abc"}},
        {"two-byte separator", "a\r\nb\r\n\r\n", "\r\n", std::nullopt, {"a", "b", ""}},
        {"JSON objects", "{a},{b},{c}", "},", std::nullopt, {"{a", "{b", "{c}"}},
        {"no overlap", "aaa", "aa", std::nullopt, {"", "a"}},
        {"separator as a second byte",
         hex_text("81 5B 5B 61"),
         "[",
         std::nullopt,
         {hex_text("81 5B"), "a"}},
        {"many second bytes",
         trail_brackets_then_bracket + "x",
         "[",
         std::nullopt,
         {repeat_text(1000, "\x81["), "x"}},
        {"at most two pieces", "a,b,c", ",", 2, {"a", "b"}},
        {"maximum above the count", "a,b,c", ",", 5, {"a", "b", "c"}},
        {"maximum of zero", "a,b,c", ",", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_text(c.text, c.separator, c.max_count), c.expected);
    }
}

// Scanning resumes in the source text behind each match, not in the replacement: "ab" with b
// turned into bb gives "abb", and "aaa" with aa turned into b gives "ba".
TEST(ReplaceText, ReplacesOccurrencesLeftToRight) {
    // Begins with the single byte 23. After a lone 81 that byte counts as a second byte, so the
    // row with 81 in front expects no replacement.
    const Text escape = hex_text("23 D2 FD BA C5");
    const struct {
        const char* name;
        Text text;
        Text find;
        Text replacement;
        // Bytes before the start stay in the result, so a-b-c from 3 gives a-b+c; a start past the
        // end returns the text unchanged.
        std::optional<int> start;
        std::optional<int> count;
        // The opposite sense of the searches' ignore_case: here false is what folds letters.
        bool case_sensitive;
        Text expected;
    } cases[] = {
        {"every occurrence", "a-b-c", "-", "+", std::nullopt, std::nullopt, true, "a+b+c"},
        {"empty find", "a-b", "", "+", std::nullopt, std::nullopt, true, "a-b"},
        {"empty text", "", "-", "+", std::nullopt, std::nullopt, true, ""},
        {"missing", "abc", "-", "+", std::nullopt, std::nullopt, true, "abc"},
        {"from a start", "a-b-c", "-", "+", 3, std::nullopt, true, "a-b+c"},
        {"start 0", "a-b-c", "-", "+", 0, std::nullopt, true, "a+b+c"},
        {"start beyond the end", "a-b-c", "-", "+", 6, std::nullopt, true, "a-b-c"},
        {"at most one", "a-b-c", "-", "+", std::nullopt, 1, true, "a+b-c"},
        {"count of zero", "a-b-c", "-", "+", std::nullopt, 0, true, "a-b-c"},
        {"start and count", "a-b-c-d", "-", "+", 3, 1, true, "a-b+c-d"},
        {"removal", "a-b", "-", "", std::nullopt, std::nullopt, true, "ab"},
        {"no overlap", "aaa", "aa", "b", std::nullopt, std::nullopt, true, "ba"},
        {"replacement not searched again", "ab", "b", "bb", std::nullopt, std::nullopt, true,
         "abb"},
        {"case-insensitive removal", "Set-Cookie: a=1", "set-cookie:", "", std::nullopt,
         std::nullopt, false, " a=1"},
        {"case counts by default", "Set-Cookie: a=1", "set-cookie:", "", std::nullopt, std::nullopt,
         true, "Set-Cookie: a=1"},
        {"quote escape", "Issue" + escape + ":" + escape, escape, "\"", std::nullopt, std::nullopt,
         true, "Issue\":\""},
        {"escape beginning on a second byte", hex_text("81") + escape, escape, "\"", std::nullopt,
         std::nullopt, true, hex_text("81") + escape},
        {"double-byte find", hex_text("D6 D0 61 D6 D0"), hex_text("D6 D0"), "x", std::nullopt,
         std::nullopt, true, "xax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replace_text(c.text, c.find, c.replacement, c.start, c.count, c.case_sensitive),
                  c.expected);
    }
}

// The cuts don't look for character starts: the left 3 bytes of D6 D0 CE C4 end on the lead byte
// CE. Counts past the end are clipped, and counts of zero or less give an empty text. Position 0
// in text_mid gives an empty text too, unlike a search start of 0, which reads as 1.
TEST(TextCuts, CountBytesAndMayCutACharacter) {
    const Text gbk = hex_text("D6 D0 CE C4");
    const struct {
        const char* name;
        Text actual;
        Text expected;
    } cases[] = {
        {"left", text_left("abc", 2), "ab"},
        {"left beyond the length", text_left("abc", 9), "abc"},
        {"left of zero", text_left("abc", 0), ""},
        {"left negative", text_left("abc", -1), ""},
        {"left inside a character", text_left(gbk, 3), hex_text("D6 D0 CE")},
        {"right", text_right("abc", 2), "bc"},
        {"right beyond the length", text_right("abc", 4), "abc"},
        {"right of zero", text_right("abc", 0), ""},
        {"right negative", text_right("abc", -2), ""},
        {"right inside a character", text_right(gbk, 3), hex_text("D0 CE C4")},
        {"mid", text_mid("abcde", 2, 3), "bcd"},
        {"mid clipped at the end", text_mid("abcde", 4, 9), "de"},
        {"mid at the last byte", text_mid("abcde", 5, 1), "e"},
        {"mid beyond the end", text_mid("abcde", 6, 1), ""},
        {"mid at position 0", text_mid("abcde", 0, 2), ""},
        {"mid count of zero", text_mid("abcde", 2, 0), ""},
        {"mid inside a character", text_mid(gbk, 2, 2), hex_text("D0 CE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(text_byte_length(gbk), 4);
    EXPECT_EQ(text_byte_length(""), 0);
}

// A second byte can have the value of a letter, so folding has to step by characters: upper case
// turns 81 61 62 into 81 61 42, because 61 belongs to 81. A lead byte with nothing after it stays
// as it is.
TEST(LetterCase, ChangesSingleByteLettersOnly) {
    const struct {
        const char* name;
        Text text;
        Text upper;
        Text lower;
    } cases[] = {
        {"ASCII", "aBc-1z", "ABC-1Z", "abc-1z"},
        {"empty", "", "", ""},
        {"second byte that is a letter", hex_text("81 61 62"), hex_text("81 61 42"),
         hex_text("81 61 62")},
        {"second byte that is an upper letter", hex_text("81 41 41"), hex_text("81 41 41"),
         hex_text("81 41 61")},
        {"lone lead byte at the end", hex_text("61 81"), hex_text("41 81"), hex_text("61 81")},
        {"only a lead byte", hex_text("81"), hex_text("81"), hex_text("81")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_upper(c.text), c.upper);
        EXPECT_EQ(to_lower(c.text), c.lower);
    }
}

// The full-width space is A1 A1, and trimming the end needs the character starts counted from the
// front: 61 B0 A1 A1 is 61, B0 A1 and a lone A1, so nothing goes, while B0 A1 A1 A1 loses its last
// two bytes.
TEST(TrimSpaces, RemovesAsciiAndFullWidthSpacesAtBothEnds) {
    const struct {
        const char* name;
        Text text;
        Text expected;
    } cases[] = {
        {"ASCII spaces", "  a b  ", "a b"},
        {"other white space stays", "\ta\r\n", "\ta\r\n"},
        {"full-width spaces", hex_text("A1 A1 20 61 A1 A1"), "a"},
        {"only spaces", hex_text("20 A1 A1 20"), ""},
        {"empty", "", ""},
        {"full-width space inside", hex_text("61 A1 A1 62"), hex_text("61 A1 A1 62")},
        {"A1 A1 across two characters stays", hex_text("61 B0 A1 A1"), hex_text("61 B0 A1 A1")},
        {"A1 A1 after a character goes", hex_text("B0 A1 A1 A1"), hex_text("B0 A1")},
        {"lone A1 at the start stays", hex_text("A1 61"), hex_text("A1 61")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trim_spaces(c.text), c.expected);
    }
}

TEST(MakeText, FromCharSpacesAndRepeats) {
    // Code 0 gives an empty text, not a text holding one zero byte.
    EXPECT_EQ(text_from_char(0), "");
    EXPECT_EQ(text_from_char(32), " ");
    EXPECT_EQ(text_from_char(0xD6), hex_text("D6"));
    EXPECT_EQ(text_of_spaces(3), "   ");
    EXPECT_EQ(text_of_spaces(0), "");
    EXPECT_EQ(text_of_spaces(-1), "");
    EXPECT_EQ(repeat_text(3, "0"), "000");
    EXPECT_EQ(repeat_text(2, "ab"), "abab");
    EXPECT_EQ(repeat_text(0, "0"), "");
    EXPECT_EQ(repeat_text(-2, "0"), "");
}

// Reading skips leading white space, takes an optional sign and stops at the first character that
// is no digit; without digits the result is 0. A full-width digit or sign is A3 followed by the
// ASCII code plus 0x80, so A3 AD A3 B5 reads as -5. Values out of range stop at INT_MAX or
// INT_MIN.
TEST(ToInt, ReadsTheLeadingDecimalDigits) {
    const struct {
        const char* name;
        Text text;
        int expected;
    } cases[] = {
        {"digits", "123", 123},
        {"sign and trailing bytes", "  -42x", -42},
        {"plus sign", "+7", 7},
        {"leading white space", "\t\n 5", 5},
        {"no digit", "abc", 0},
        {"empty", "", 0},
        {"sign alone", "-", 0},
        {"space after the sign", "- 5", 0},
        {"fraction cut off", "3.9", 3},
        {"full-width digits", hex_text("A3 B1 A3 B2"), 12},
        {"full-width minus", hex_text("A3 AD A3 B5"), -5},
        {"full-width space skipped", hex_text("A1 A1 39"), 9},
        {"half- and full-width mixed", hex_text("31 A3 B2"), 12},
        {"other double-byte character ends", hex_text("31 D6 D0 32"), 1},
        {"largest int", "2147483647", INT_MAX},
        {"smallest int", "-2147483648", INT_MIN},
        {"too large", "99999999999999999999", INT_MAX},
        {"too small", "-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_int(c.text), c.expected);
    }
}

// An exponent counts only when it has a digit, so "1e" and "1e+" both give 1. A point needs a
// digit on at least one side: "5." is 5, but a lone point is 0.
TEST(ToNumber, ReadsTheLeadingDecimalNumber) {
    const struct {
        const char* name;
        Text text;
        // The twenty-digit row is beyond the signed 64-bit range, so its digits don't fit such an
        // integer; the fifteen-digit one stays below 2^53 and is exact as a double.
        double expected;
    } cases[] = {
        {"fraction", "3.25", 3.25},
        {"sign, exponent and trailing bytes", " -1.5e3x", -1500},
        {"leading point", ".5", 0.5},
        {"trailing point", "5.", 5},
        {"point alone", ".", 0},
        {"exponent alone", "e5", 0},
        {"exponent without digits", "1e", 1},
        {"exponent sign without digits", "1e+", 1},
        {"negative exponent", "25E-2", 0.25},
        {"no number", "abc", 0},
        {"plus sign", "+2", 2},
        {"full-width number", hex_text("A3 AD A3 B1 A3 AE A3 B5"), -1.5},
        {"full-width space skipped", hex_text("A1 A1 32"), 2},
        {"whole number", "10:2", 10},
        {"negative whole number", "-0042", -42},
        {"fifteen digits", "999999999999999", 999999999999999.0},
        {"more digits than a double holds", "12345678901234567891", 12345678901234567891.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(to_number(c.text), c.expected);
    }
}

// Reals are written with at most 13 significant digits: 1234567890123 keeps them all, while
// 12345678901234 turns into 1.234567890123e+13 and loses the last one. Bytes are read up to the
// first zero byte, or to the end if there is none.
TEST(ToText, FormatsNumbersAndBytes) {
    const struct {
        const char* name;
        Text actual;
        Text expected;
    } cases[] = {
        {"int", to_text(0), "0"},
        {"negative int", to_text(-12), "-12"},
        {"whole real", to_text(3.0), "3"},
        {"negative whole real", to_text(-5.0), "-5"},
        {"fraction", to_text(0.1), "0.1"},
        {"thirteen significant digits", to_text(1.0 / 3.0), "0.3333333333333"},
        {"thirteen-digit whole number", to_text(1234567890123.0), "1234567890123"},
        {"fourteen-digit whole number", to_text(12345678901234.0), "1.234567890123e+13"},
        {"large", to_text(1e20), "1e+20"},
        {"bytes up to the zero byte", to_text(ByteSet{'a', 'b', 0, 'c'}), "ab"},
        {"bytes without a zero byte", to_text(ByteSet{'a', 'b'}), "ab"},
        {"empty bytes", to_text(ByteSet{}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}
