#include "http/text_cutting.h"
#include "tests/support/hex.h"

#include <climits>
#include <gtest/gtest.h>

using namespace platform;
using namespace http;

namespace {

// "#引号" in GBK, the escape that stands for a double quote in a marker.
const Text quote_escape = hex_text("23 D2 FD BA C5");

} // namespace

TEST(TextBetween, CutsBetweenTheLeftMarkerAndTheNextRightMarker) {
    const struct {
        const char* name;
        Text source;
        Text left;
        Text right;
        int start;
        bool ignore_case;
        Text expected;
    } cases[] = {
        {"first markers", "[1,2][3]", "[", "]", 0, false, "1,2"},
        {"start 2", "[1,2][3]", "[", "]", 2, false, "3"},
        {"start 1", "[1,2][3]", "[", "]", 1, false, "1,2"},
        {"negative start", "[1,2][3]", "[", "]", -5, false, "1,2"},
        {"start on the last byte", "[1,2][3]", "[", "]", 8, false, ""},
        {"start beyond the source", "[1,2][3]", "[", "]", 9, false, ""},
        {"right marker only before the left", "]x[", "[", "]", 0, false, ""},
        {"right marker right after the left", "[]", "[", "]", 0, false, ""},
        {"left marker ends the source", "ab[", "[", "]", 0, false, ""},
        {"last JSON field", R"("x":"1","y":"2")", R"(y":")", R"(",")", 0, false, ""},
        {"JSON field", R"("x":"1","y":"2")", R"(x":")", R"(",")", 0, false, "1"},
        {"quote escape in both markers", "a\"b\"c", quote_escape, quote_escape, 0, false, "b"},
        {"quote escape among other bytes", R"(Issue":"7",)",
         "Issue" + quote_escape + ":" + quote_escape, quote_escape, 0, false, "7"},
        {"real quotes in a marker", R"(Issue":"7",)", R"(Issue":")", "\"", 0, false, "7"},
        {"source never translated", "x" + quote_escape + "y", "x", "y", 0, false, quote_escape},
        {"ignoring case", "Xabc", "x", "c", 0, true, "ab"},
        {"case counts by default", "Xabc", "x", "c", 0, false, ""},
        {"ignoring case in the right marker", "xabC", "x", "c", 0, true, "ab"},
        {"empty right marker", "[a]", "[", "", 0, false, ""},
        {"empty left marker", "ab]cd", "", "]", 0, false, "ab"},
        {"empty left marker from start 3", "ab]cd", "", "]", 3, false, "ab"},
        {"empty left marker beyond the source", "ab]cd", "", "]", 6, false, ""},
        {"empty left marker in the empty source", "", "", "]", 0, false, ""},
        {"empty source", "", "[", "]", 0, false, ""},
        {"left marker as a second byte", hex_text("81 5B 5B 78 5D"), "[", "]", 0, false, "x"},
        {"right marker as a second byte", hex_text("5B 78 81 5D 5D"), "[", "]", 0, false,
         hex_text("78 81 5D")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_between(c.source, c.left, c.right, c.start, c.ignore_case), c.expected);
    }
}

TEST(TextBetween, DefaultsSearchFromByteOneComparingCase) {
    EXPECT_EQ(text_between("[1,2][3]", "[", "]"), "1,2");
    EXPECT_EQ(text_between("Xabc", "x", "c"), "");
}

TEST(TextLeftOf, CutsBeforeTheChosenOccurrence) {
    const struct {
        const char* name;
        Text source;
        Text marker;
        int start;
        bool ignore_case;
        Text expected;
    } cases[] = {
        {"score", "2:1", ":", 0, false, "2"},
        {"marker at byte 1", ":1", ":", 0, false, ""},
        {"missing marker", "21", ":", 0, false, ""},
        {"start 1", "a:b:c", ":", 1, false, "a"},
        {"start 2", "a:b:c", ":", 2, false, "a"},
        {"start 3", "a:b:c", ":", 3, false, "a:b"},
        {"start 4", "a:b:c", ":", 4, false, "a:b"},
        {"start 5", "a:b:c", ":", 5, false, ""},
        {"start beyond the source", "a:b:c", ":", 6, false, ""},
        {"last occurrence", "a:b:c", ":", -1, false, "a:b"},
        {"last two bytes left out", "a:b:c", ":", -2, false, "a"},
        {"last three bytes left out", "a:b:c", ":", -3, false, "a"},
        {"last four bytes left out", "a:b:c", ":", -4, false, ""},
        {"far below", "a:b:c", ":", -9, false, ""},
        {"lowest start", "a:b:c", ":", INT_MIN, false, ""},
        {"empty marker", "abc", "", 0, false, ""},
        {"empty marker backward", "abc", "", -1, false, ""},
        {"escape searched as its bytes", "a\"b", quote_escape, 0, false, ""},
        {"escape found as its bytes", "a" + quote_escape, quote_escape, 0, false, "a"},
        {"ignoring case", "xAy", "a", 0, true, "x"},
        {"case counts by default", "xAy", "a", 0, false, ""},
        {"ignoring case backward", "xAyA", "a", -1, true, "xAy"},
        {"header line", "Content-Type: text/html", ": ", 0, false, "Content-Type"},
        {"marker as a second byte", hex_text("61 81 3A 62 3A"), ":", 0, false,
         hex_text("61 81 3A 62")},
        {"marker as a second byte backward", hex_text("61 3A 81 3A"), ":", -1, false, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_left_of(c.source, c.marker, c.start, c.ignore_case), c.expected);
    }
}

TEST(TextLeftOf, DefaultsToTheFirstOccurrence) {
    EXPECT_EQ(text_left_of("a:b:c", ":"), "a");
}
