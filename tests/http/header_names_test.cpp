/*
 * Tests how header names are brought to their usual capitals, using tables of input and expected
 * text. Whole header blocks come first: which letters change, which lines are kept and how
 * double-byte characters are passed over. The last test covers the helper that capitalises a
 * single word. Only text before a line's first colon may change, so values come through as given.
 */
#include "http/header_names.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace http;

namespace {

struct Case {
    const char* name;
    Text input;
    Text expected;
};

} // namespace

// A word starts at the beginning of the line and after each dash, and only its first byte is
// raised. The rest is not lowered, so "user-AGENT" becomes "User-AGENT".
TEST(NormalizeHeaderNames, CapitalisesEachWordOfTheNameOnly) {
    // A space starts no new word: "x y" becomes "X y", and " accept" stays as it is because its
    // first byte is the space. A line with an empty name, such as ": x-y", still counts as a
    // header line.
    static const Case rows[] = {
        {"two words", "accept-language: zh-CN,zh;q=0.9", "Accept-Language: zh-CN,zh;q=0.9"},
        {"no space after the colon, value keeps its case",
         "content-type:application/x-www-form-urlencoded; charset=UTF-8",
         "Content-Type:application/x-www-form-urlencoded; charset=UTF-8"},
        {"rest of a word not lowered", "user-AGENT: Mozilla/5.0", "User-AGENT: Mozilla/5.0"},
        {"already capitalised", "Content-Length: 14", "Content-Length: 14"},
        {"dash in the value is no boundary", "Connection: keep-alive", "Connection: keep-alive"},
        {"line beginning with a colon", ": x-y", ": x-y"},
        {"leading dash", "-a: x", "-A: x"},
        {"trailing dash", "a-: x", "A-: x"},
        {"two trailing dashes", "a--: x", "A--: x"},
        {"dash alone", "-: x", "-: x"},
        {"two dashes in a row", "a--b: x", "A--B: x"},
        {"leading space", " accept: x", " accept: x"},
        {"space inside the name", "x y: z", "X y: z"},
        {"only the first colon ends the name", "x-time:12:30", "X-Time:12:30"},
        {"colon alone", ":", ":"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalize_header_names(row.input), row.expected);
    }
}

// Only CR LF ends a line, and lines without a colon are dropped. The kept ones are joined by CR LF
// with none after the last.
TEST(NormalizeHeaderNames, KeepsHeaderLinesAndDropsTheFinalLineBreak) {
    // In "a: 1\nb: 2" the bare LF belongs to the value of "a", so "b" is part of that value and
    // keeps its small letter.
    static const Case rows[] = {
        {"empty and colon-less lines dropped",
         "Connection: keep-alive\r\n\r\nno colon here\r\nContent-Length: 14\r\n",
         "Connection: keep-alive\r\nContent-Length: 14"},
        {"empty block", "", ""},
        {"no line with a colon", "a\r\nb\r\n", ""},
        {"line breaks only", "\r\n\r\n\r\n", ""},
        {"bare LF is no line break", "a: 1\nb: 2", "A: 1\nb: 2"},
        {"lines keep their order", "b: 1\r\na: 2", "B: 1\r\nA: 2"},
        {"bare CR is no line break", "a: 1\rb-c: 2\r\nd: 3", "A: 1\rb-c: 2\r\nD: 3"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalize_header_names(row.input), row.expected);
    }
}

// The second bytes used here, 3A, 2D and 61, would be ":", "-" and "a" on their own. Behind 0x81
// they neither end a name, start a word nor get raised.
TEST(NormalizeHeaderNames, DoubleByteCharactersHideTheirTrailBytes) {
    static const Case rows[] = {
        {"trail colon does not end the name", "a" + hex_text("81 3A") + "b: v",
         "A" + hex_text("81 3A") + "b: v"},
        {"trail colon alone is no header line", hex_text("81 3A") + "\r\nx: 1", "X: 1"},
        {"trail dash is no word boundary", "a" + hex_text("81 2D") + "b: v",
         "A" + hex_text("81 2D") + "b: v"},
        {"word beginning with a double-byte character", "a-" + hex_text("B0 A1") + "b: v",
         "A-" + hex_text("B0 A1") + "b: v"},
        {"trail a is not upper-cased", hex_text("81 61") + "-b: v", hex_text("81 61") + "-B: v"},
        {"lone lead byte at the end of a value", "a: " + hex_text("81"), "A: " + hex_text("81")},
        {"lone lead byte as the last line", "a: 1\r\n" + hex_text("81"), "A: 1"},
        // The CR becomes the lead byte's trail, so the two lines stay one.
        {"lead byte before CR LF", "a: 1" + hex_text("81") + "\r\nb: 2",
         "A: 1" + hex_text("81") + "\r\nb: 2"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalize_header_names(row.input), row.expected);
    }
}

// The first byte changes only if it is a small letter itself. In 81 61 the letter is a second
// byte, and raising it would turn the character into a different one.
TEST(CapitalizeFirst, ChangesOnlyALowerCaseFirstByte) {
    static const Case rows[] = {
        {"empty", "", ""},
        {"one letter", "a", "A"},
        {"rest keeps its case", "aBc", "ABc"},
        {"already capital", "Zz", "Zz"},
        {"digit first", "1a", "1a"},
        {"space first", " a", " a"},
        {"double-byte first", hex_text("B0 A1") + "a", hex_text("B0 A1") + "a"},
        {"double-byte with a letter as trail", hex_text("81 61"), hex_text("81 61")},
        {"lone lead byte", hex_text("81"), hex_text("81")},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(capitalize_first(row.input), row.expected);
    }
}
