/*
 * Checks the text that follows a chosen occurrence of a marker, from a table that covers both
 * search directions, starts out of range, empty texts, letter case and double-byte characters.
 */
#include "viewer/text_right_of.h"

#include <climits>
#include <gtest/gtest.h>

using namespace viewer;

namespace {

TEST(TextRightOf, CutsAfterTheOccurrenceThatStartChooses) {
    struct Case {
        const char* name;
        Text source;
        Text marker;
        int start;
        bool ignore_case;
        Text expected;
    };
    // Zero or more searches for the last occurrence with that many bytes left off the end; a
    // negative start searches forwards from that byte, counted from 1. With 2, "a:b" is searched
    // and its colon is byte 2, yet the result is "b:c", because the cut is made in the whole text.
    // INT_MIN has no positive counterpart in an int, so it can't simply be negated. Ignoring case
    // affects the search alone: "yaBz" keeps its letters.
    static const Case cases[] = {
        {"the last occurrence by default", "a:b:c", ":", 0, false, "c"},
        {"-1 searches forwards from byte 1", "a:b:c", ":", -1, false, "b:c"},
        {"-3 searches forwards from byte 3", "a:b:c", ":", -3, false, "c"},
        {"2 leaves the last two bytes out of the search", "a:b:c", ":", 2, false, "b:c"},
        {"1 still finds the last but one byte", "a:b:c", ":", 1, false, "c"},
        {"4 leaves only byte 1 to search", "a:b:c", ":", 4, false, ""},
        {"a start beyond the text", "a:b:c", ":", 9, false, ""},
        {"a forward start beyond the text", "a:b:c", ":", -6, false, ""},
        {"the lowest start", "a:b:c", ":", INT_MIN, false, ""},
        {"the highest start", "a:b:c", ":", INT_MAX, false, ""},
        {"a marker that does not occur", "a:b:c", ";", 0, false, ""},
        {"a marker that ends the text", "a:b:", ":", 0, false, ""},
        {"a marker of several bytes", "k=>v=>w", "=>", 0, false, "w"},
        {"a marker that must lie wholly in the searched part", "ab::", "::", 1, false, ""},
        {"an empty marker gives the whole text", "a:b:c", "", 0, false, "a:b:c"},
        {"an empty marker searched forwards", "a:b:c", "", -2, false, "a:b:c"},
        {"an empty marker in an empty text", "", "", 0, false, ""},
        {"an empty source", "", ":", 0, false, ""},
        {"letter case counts", "xAbz", "AB", 0, false, ""},
        {"ignoring case", "xAbz", "AB", 0, true, "z"},
        {"ignoring case finds the last", "xAbyaBz", "ab", 0, true, "z"},
        {"ignoring case forwards", "xAbyaBz", "ab", -1, true, "yaBz"},
        // 81 5B is one double-byte character whose second byte is "[".
        {"never on the second byte of a character", "a[b\x81[c", "[", 0, false, "b\x81[c"},
        {"after a double-byte character", "\xD6\xD0[\xB9\xFA", "[", 0, false, "\xB9\xFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_right_of(c.source, c.marker, c.start, c.ignore_case), c.expected);
    }
}

} // namespace
