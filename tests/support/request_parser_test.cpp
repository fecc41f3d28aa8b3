/*
 * Feeds byte strings to `parse_request` and compares the outcome field by field. One table of
 * inputs drives two tests: the first parses each string whole, the second offers it in growing
 * prefixes with a `ParseProgress` carried along and demands the same outcome. A row added to the
 * table is therefore checked both ways. A separate test looks at how the head is split into lines
 * and looked up.
 */
#include "tests/support/request_parser.h"

#include <gtest/gtest.h>

namespace {

// Small enough that a row can sit exactly on a limit or just beyond it: 5 + 55 + 4 = 64 head bytes
// pass, while 5 + 57 + 4 = 66 are refused.
constexpr RequestLimits small_limits{.head = 64, .body = 40};

// The defaults are expectations too: both outcomes other than complete must report size 0 and an
// empty body, and anything but a refusal must leave `refusal` at 0.
struct ParseRow {
    const char* name;
    std::string in;
    ParseStatus status;
    std::size_t size = 0;  ///< complete: the bytes taken
    std::string body = {}; ///< complete
    // An HTTP status: 400 for a malformed number, 413 for a body over its limit, 431 for a head
    // over its limit.
    int refusal = 0;       ///< refused
};

const std::string get = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string chunked_head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
// Stops before the number, so each row supplies the digits and the blank line that ends the head.
const std::string length_head = "POST / HTTP/1.1\r\nContent-Length: ";

// Sizes are counted from the input. "3\r\n\r\nabc" adds 8 bytes and leaves "def" untaken; the
// chunked row adds 8 + 13 + 3 + 14 + 2 = 40, which just fits the body limit. Framing counts
// towards that limit: six chunks of 6 bytes and "1\r\n" make 39, and the seventh chunk's data and
// line end would make 42. A chunk size of fffffffffffffffe plus its 2-byte line end would wrap to
// 0 in 64 bits, yet must still give 413.
const ParseRow parse_rows[] = {
    {"nothing yet", "", ParseStatus::incomplete},
    {"head cut short", "GET / HTTP/1.1\r\nHost: x\r\n", ParseStatus::incomplete},
    {"whole head", get, ParseStatus::complete, get.size()},
    {"the first of two pipelined requests", get + get, ParseStatus::complete, get.size()},
    {"body by length", length_head + "3\r\n\r\nabcdef", ParseStatus::complete,
     length_head.size() + 8, "abc"},
    {"body by length cut short", length_head + "3\r\n\r\nab", ParseStatus::incomplete},
    {"chunks with an extension and a trailer",
     chunked_head + "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n", ParseStatus::complete,
     chunked_head.size() + 40, "abcde"},
    {"chunks without the last one", chunked_head + "3\r\nabc\r\n", ParseStatus::incomplete},
    {"chunk data cut short", chunked_head + "3\r\nab", ParseStatus::incomplete},
    {"length past 64 bits wrapped",
     length_head + "18446744073709551527\r\n\r\nab",
     ParseStatus::refused,
     0,
     {},
     413},
    {"length past the limit", length_head + "41\r\n\r\n", ParseStatus::refused, 0, {}, 413},
    {"length not a number", length_head + "3x\r\n\r\nabc", ParseStatus::refused, 0, {}, 400},
    {"length too long for 64 bits",
     length_head + "99999999999999999999999\r\n\r\n",
     ParseStatus::refused,
     0,
     {},
     400},
    {"chunk size past 64 bits wrapped",
     chunked_head + "fffffffffffffffe\r\nab",
     ParseStatus::refused,
     0,
     {},
     413},
    {"chunk size not a number",
     chunked_head + "zz\r\nab\r\n0\r\n\r\n",
     ParseStatus::refused,
     0,
     {},
     400},
    {"chunk framing past the limit",
     chunked_head + "1\r\na\r\n1\r\nb\r\n1\r\nc\r\n1\r\nd\r\n1\r\ne\r\n1\r\nf\r\n1\r\n",
     ParseStatus::refused,
     0,
     {},
     413},
    {"head without its end past the limit",
     "GET /" + std::string(64, 'a'),
     ParseStatus::refused,
     0,
     {},
     431},
    {"head ending past the limit",
     "GET /" + std::string(57, 'a') + "\r\n\r\n",
     ParseStatus::refused,
     0,
     {},
     431},
    {"head ending at the limit", "GET /" + std::string(55, 'a') + "\r\n\r\n", ParseStatus::complete,
     64},
};

TEST(RequestParser, TakesWholeRequestsAndRefusesSizesPastTheLimits) {
    for (const ParseRow& row : parse_rows) {
        SCOPED_TRACE(row.name);
        const ParsedRequest parsed = parse_request(row.in, small_limits);
        EXPECT_EQ(parsed.status, row.status);
        EXPECT_EQ(parsed.size, row.size);
        EXPECT_EQ(parsed.request.body, row.body);
        // `raw` holds exactly the bytes taken, so a pipelined second request must not show up in
        // it.
        EXPECT_EQ(parsed.request.raw, row.in.substr(0, row.size));
        EXPECT_EQ(parsed.refusal, row.refusal);
    }
}

TEST(RequestParser, ReadsTheHeadIntoLines) {
    const ParsedRequest parsed = parse_request("POST /f?a=1 HTTP/1.1\r\nHost: x\r\nA:  b \r\n\r\n");
    ASSERT_EQ(parsed.status, ParseStatus::complete);
    EXPECT_EQ(parsed.request.request_line, "POST /f?a=1 HTTP/1.1");
    EXPECT_EQ(parsed.request.method(), "POST");
    EXPECT_EQ(parsed.request.target(), "/f?a=1");
    // Header lines keep their spacing, including the trailing blank; trimming shows only in the
    // lookup below, which also ignores the case of the name.
    EXPECT_EQ(parsed.request.header_lines, (std::vector<std::string>{"Host: x", "A:  b "}));
    EXPECT_EQ(parsed.request.header("a"), "b");
}

// The bytes arriving one at a time, with the progress kept between calls, give what the whole
// bytes give at once.
TEST(RequestParser, ProgressKeptBetweenCallsChangesNoResult) {
    for (const ParseRow& row : parse_rows) {
        SCOPED_TRACE(row.name);
        // Fresh for each row, because progress describes one growing input and must not carry over
        // to another.
        ParseProgress progress;
        ParsedRequest parsed;
        // Starts with no bytes and includes the full length, so a row that stays incomplete ends
        // on the same bytes as the single call below.
        for (std::size_t size = 0; size <= row.in.size(); ++size) {
            parsed =
                parse_request(std::string_view(row.in).substr(0, size), small_limits, progress);
            // The first final answer ends the row. For two pipelined requests that is at 28 of the
            // 56 bytes, and a refusal may likewise come before the input is used up.
            if (parsed.status != ParseStatus::incomplete) {
                break;
            }
        }
        const ParsedRequest whole = parse_request(row.in, small_limits);
        EXPECT_EQ(parsed.status, whole.status);
        EXPECT_EQ(parsed.size, whole.size);
        EXPECT_EQ(parsed.request.raw, whole.request.raw);
        EXPECT_EQ(parsed.request.body, whole.request.body);
        EXPECT_EQ(parsed.refusal, whole.refusal);
    }
}

} // namespace
