/*
 * Drives a WinINet-style HTTP layer built on libcurl against small local servers, and checks both
 * the bytes that reach the server and what the caller gets back. Most tests script the server's
 * replies in order, fill in a Call and hand it to perform, which opens, sends, reads, queries and
 * closes, then compare the returned Outcome and the requests the server recorded. The fixture
 * supplies one layer and one server per test, and a test that needs special limits or a clean
 * request count builds its own. Handle rules and header-line parsing are tested by direct calls at
 * the end.
 */
#include "platform/curl_request_layer.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refused_port.h"
#include "tests/support/tls_server.h"
#include "tests/support/unresolvable_host.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// With the last of these flags a redirect from http to https is followed;
// PlainRequestFollowsToHttpsOnlyWithTheFlag leaves it out to see the opposite.
constexpr std::uint32_t plain_flags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;

/// One request through the layer's calls, in the order the request routine makes them.
struct Call {
    std::string host = "127.0.0.1";
    // Zero stands for the scheme's default port: the proxy test sends it and expects no port for
    // http and 443 for https.
    int port = 0;
    const char* agent = "Tool/1";
    const char* proxy = nullptr;
    std::string verb = "GET";
    std::string object = "/";
    std::string headers = {};
    std::string body = {};
    // Cookies are off by default because the cookie store is shared by the whole process, so one
    // test's cookies could otherwise show up in another's header lines.
    std::uint32_t flags = plain_flags | INTERNET_FLAG_NO_COOKIES;
    // Serves as both the size of the read buffer and the number of bytes asked for in each read.
    std::uint32_t piece = 1024;
};

// What the caller of the layer would see. A body cut off at the size cap differs from a whole one
// only in last_read_succeeded, since both end with a count of 0.
struct Outcome {
    bool sent = false;
    std::string body;
    std::string headers; ///< empty when the query failed
    // Holds the count of each read in order, including the final 0 that ended the loop, so it has
    // at least one entry even after a failed send.
    std::vector<std::uint32_t> read_counts;
    bool last_read_succeeded = false;
};

// Goes on to read and query even when the send fails, so that tests can check that a failed
// request yields no body and no headers. The result of the send is only recorded here; judging it
// is left to the test.
Outcome perform(CurlRequestLayer& layer, const Call& call) {
    InternetHandle internet =
        call.proxy
            ? layer.InternetOpenA(call.agent, INTERNET_OPEN_TYPE_PROXY, call.proxy, "", 0)
            : layer.InternetOpenA(call.agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    InternetHandle connect = layer.InternetConnectA(internet, call.host.c_str(), call.port, nullptr,
                                                    nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    InternetHandle request = layer.HttpOpenRequestA(connect, call.verb.c_str(), call.object.c_str(),
                                                    "HTTP/1.1", nullptr, nullptr, call.flags, 0);
    // EXPECT rather than ASSERT, because a fatal googletest assertion can only be used in a
    // function that returns void.
    EXPECT_NE(request, 0u);
    Outcome outcome;
    // Empty headers or body are passed as a null pointer with length 0, the way a caller with
    // nothing to send would do it.
    outcome.sent = layer.HttpSendRequestA(
        request, call.headers.empty() ? nullptr : call.headers.c_str(),
        std::uint32_t(call.headers.size()), call.body.empty() ? nullptr : call.body.data(),
        std::uint32_t(call.body.size()));
    std::vector<char> buffer(call.piece);
    for (;;) {
        // Starts at a value other than 0, so the loop can end only if the layer itself writes the
        // 0, on a failed read as well as at the end of the body.
        std::uint32_t count = 99;
        outcome.last_read_succeeded =
            layer.InternetReadFile(request, buffer.data(), call.piece, &count);
        outcome.read_counts.push_back(count);
        if (count == 0) {
            break;
        }
        outcome.body.append(buffer.data(), count);
    }
    // The query fails if the headers and their terminating NUL do not fit in these 64 KiB, and
    // then Outcome::headers stays empty.
    std::string headers(64 * 1024, ' ');
    auto length = std::uint32_t(headers.size());
    if (layer.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length,
                             nullptr)) {
        // On success the layer sets length to the text without the NUL, so the cut removes both
        // the NUL and the padding.
        outcome.headers = headers.substr(0, length);
    }
    // Closed from the innermost handle outwards: closing a parent first would close its children
    // too, and their own close calls would then fail.
    layer.InternetCloseHandle(request);
    layer.InternetCloseHandle(connect);
    layer.InternetCloseHandle(internet);
    return outcome;
}

class CurlRequestLayerTest : public ::testing::Test {
  protected:
    // Catches handles left open on the fixture's layer by any test. A layer that a test builds for
    // itself is not covered, so such tests compare open_handle_count themselves.
    void TearDown() override { EXPECT_EQ(layer.open_handle_count(), 0u); }

    // Takes the server as a parameter because many tests start further ones; everything but host
    // and port keeps the defaults of Call.
    Call call_to(const LoopbackServer& server) const {
        Call call;
        call.host = server.address();
        call.port = server.port();
        return call;
    }

    CurlRequestLayer layer;
    // Shared by all rows of a table test, so recorded requests add up: row i is request i only
    // while each row causes exactly one request.
    LoopbackServer server;
};

// The blank lines inside the header text vanish, while order and the repeated X-A stay. In the
// target the space becomes %20 but the two bytes above 0x7F go out raw. X-Empty needs care because
// libcurl takes a custom header with nothing after the colon as an order to drop that header.
TEST_F(CurlRequestLayerTest, HeaderLinesGoOutAsGivenInOrderAfterHost) {
    server.script(Reply::http(200));
    Call call = call_to(server);
    call.object = "/a b?q=\xD6\xD0";
    call.headers = "\r\nAccept: text/html\r\nX-B: 2\r\n\r\nX-A: 1\r\nX-A: 2\r\nX-Empty:\r\n"
                   "Accept-Language: zh-cn\r\n";
    ASSERT_TRUE(perform(layer, call).sent);

    RecordedRequest request = server.request(0);
    EXPECT_EQ(request.request_line, "GET /a%20b?q=\xD6\xD0 HTTP/1.1");
    EXPECT_EQ(request.header_lines,
              (Lines{"Host: " + server.host_port(), "User-Agent: Tool/1", "Accept: text/html",
                     "X-B: 2", "X-A: 1", "X-A: 2", "X-Empty:", "Accept-Language: zh-cn"}));
}

// CR, LF and CR LF each end a header line, and empty lines are skipped. The agent is cut at its
// first line end, so "Tool/1\r\nX-B: 2" sends only Tool/1 and cannot add a header line; if nothing
// is left before the cut, no User-Agent goes out. A User-Agent in the header text replaces the
// agent instead of adding a second line.
TEST_F(CurlRequestLayerTest, AgentAndHeaderTextGoOutOneLineEach) {
    struct Row {
        const char* name;
        const char* agent;
        std::string headers;
        Lines lines; ///< after Host
    };
    const Row rows[] = {
        {"agent alone", "Tool/1", "", {"User-Agent: Tool/1"}},
        {"custom line wins", "Tool/1", "User-Agent: Mine/2", {"User-Agent: Mine/2"}},
        {"null agent sends none", nullptr, "", {}},
        {"empty agent sends none", "", "", {}},
        {"null agent with custom line", nullptr, "User-Agent: Mine/2", {"User-Agent: Mine/2"}},
        {"CR LF", "Tool/1", "X-A: 1\r\nX-B: 2", {"User-Agent: Tool/1", "X-A: 1", "X-B: 2"}},
        {"bare LF", "Tool/1", "X-A: 1\nX-B: 2", {"User-Agent: Tool/1", "X-A: 1", "X-B: 2"}},
        {"lone CR", "Tool/1", "X-A: 1\rX-B: 2", {"User-Agent: Tool/1", "X-A: 1", "X-B: 2"}},
        {"mixed ends and empty lines",
         "Tool/1",
         "\rX-A: 1\r\r\n\nX-B: 2\n\r",
         {"User-Agent: Tool/1", "X-A: 1", "X-B: 2"}},
        {"agent with CR LF", "Tool/1\r\nX-B: 2", "", {"User-Agent: Tool/1"}},
        {"agent with a bare LF", "Tool/1\nX-B: 2", "", {"User-Agent: Tool/1"}},
        {"agent with a lone CR", "Tool/1\rX-B: 2", "", {"User-Agent: Tool/1"}},
        {"agent starting with a line end", "\r\nX-B: 2", "", {}},
    };
    // The index picks the recorded request too, as each row sends exactly one to the shared
    // server.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        server.script(Reply::http(200));
        Call call = call_to(server);
        call.agent = row.agent;
        call.headers = row.headers;
        ASSERT_TRUE(perform(layer, call).sent);

        // The whole head is compared, so any line libcurl adds by itself, such as its default
        // Accept, fails the row.
        Lines lines{"Host: " + server.host_port()};
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
        // The raw bytes: a line end inside a line would not show in the lines as recorded.
        EXPECT_EQ(server.request(i).raw, request_head("GET / HTTP/1.1", lines));
    }
}

// A Content-Length goes out whenever there is a body, and for POST even without one. The verb is
// sent as written, so "post" stays in lower case. No Content-Type is expected unless the caller
// gave one, although libcurl adds a form type to a POST by default.
TEST_F(CurlRequestLayerTest, VerbsAndBodiesGoOutExactly) {
    struct Row {
        const char* verb;
        std::string headers;
        std::string body;
        Lines expected_lines; ///< after Host and User-Agent
    };
    // The explicit length keeps the bytes after the embedded NUL: a, NUL, b, 0xFF, CR and LF make
    // 6, the Content-Length expected below.
    const std::string binary("a\0b\xFF\r\n", 6);
    // 1,048,576 + 524,288 = 1,572,864 bytes, half a MiB above the threshold.
    const std::string large_body((1 << 20) + 512 * 1024, 'b');
    const Row rows[] = {
        {"GET", "", "", {}},
        {"POST", "", "a=1&b=2", {"Content-Length: 7"}},
        {"POST",
         "Content-Type: text/plain",
         binary,
         {"Content-Type: text/plain", "Content-Length: 6"}},
        {"POST", "", "", {"Content-Length: 0"}},
        {"PUT", "", "a=1", {"Content-Length: 3"}},
        {"DELETE", "", "", {}},
        {"DELETE", "", "id=7", {"Content-Length: 4"}},
        {"OPTIONS", "", "", {}},
        {"OPTIONS", "", "q=1", {"Content-Length: 3"}},
        {"post", "", "x", {"Content-Length: 1"}},
        {"HEAD", "", "", {}},
        {"TRACE", "", "", {}},
        {"CONNECT", "", "a=1", {"Content-Length: 3"}},
        // Past curl's 1 MiB threshold: no Expect line, so no wait for a 100 before the body.
        {"POST", "", large_body, {"Content-Length: " + std::to_string(large_body.size())}},
        {"PUT", "", large_body, {"Content-Length: " + std::to_string(large_body.size())}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Verbs repeat in the table, so the row number is added to tell them apart, as in "POST
        // 1".
        SCOPED_TRACE(row.verb + (" " + std::to_string(i)));
        // A HEAD answer announces a body that never comes; the layer must not wait for it.
        server.script(Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" +
                                 std::string(row.verb == std::string("HEAD") ? "" : "done")));
        Call call = call_to(server);
        call.verb = row.verb;
        call.headers = row.headers;
        call.body = row.body;
        Outcome outcome = perform(layer, call);
        ASSERT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.body, row.verb == std::string("HEAD") ? "" : "done");

        RecordedRequest request = server.request(i);
        EXPECT_EQ(request.method(), row.verb);
        Lines expected{"Host: " + server.host_port(), "User-Agent: Tool/1"};
        expected.insert(expected.end(), row.expected_lines.begin(), row.expected_lines.end());
        EXPECT_EQ(request.header_lines, expected);
        // Compared inside EXPECT_TRUE so that a mismatch prints only the size; EXPECT_EQ would
        // print the bodies, up to 1.5 MiB each.
        EXPECT_TRUE(request.body == row.body) << request.body.size() << " bytes arrived";
    }
}

// For HEAD the layer drops the body together with the caller's own Content-Type and
// Content-Length, while unrelated lines such as X-A still go out. The answer's Content-Length is
// kept in the headers even though the body read is empty.
TEST_F(CurlRequestLayerTest, HeadSendsNeitherBodyNorItsLines) {
    // Had the Content-Length line gone out, the server would wait for a body and never answer.
    server.script(Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"));
    Call call = call_to(server);
    call.verb = "HEAD";
    call.headers = "Content-Type: text/plain\r\nContent-Length: 3\r\nX-A: 1";
    call.body = "a=1";
    Outcome outcome = perform(layer, call);
    ASSERT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.body, "");
    EXPECT_EQ(outcome.headers, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
    EXPECT_EQ(server.request(0).raw,
              request_head("HEAD / HTTP/1.1",
                           {"Host: " + server.host_port(), "User-Agent: Tool/1", "X-A: 1"}));
}

// 2500 bytes come as 1024 + 1024 + 452, then a 0 for the end: each read is filled as far as the
// body allows.
TEST_F(CurlRequestLayerTest, ReadsHandOutPiecesOfTheSizeAsked) {
    std::string body(2500, 'x');
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The 26-letter cycle does not divide 1024, so the pieces start with different letters, a,
        // k and u, and a piece repeated or out of order breaks the comparison.
        body[i] = char('a' + i % 26);
    }
    server.script(Reply::http(200, {}, body));
    Outcome outcome = perform(layer, call_to(server));
    EXPECT_EQ(outcome.body, body);
    EXPECT_EQ(outcome.read_counts, (std::vector<std::uint32_t>{1024, 1024, 452, 0}));
}

TEST_F(CurlRequestLayerTest, LargeBodyIsReadWhole) {
    std::string body(50 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); i += 4096) {
        // Marks every 4096th byte with its block number. The number wraps after 256 blocks, so
        // blocks that are swapped or lost within the same MiB show up.
        body[i] = char(i / 4096);
    }
    server.script(Reply::http(200, {}, body));
    Call call = call_to(server);
    call.piece = 64 * 1024;
    Outcome outcome = perform(layer, call);
    // The sizes are compared first and the contents as a plain bool, so a failure never prints 50
    // MiB.
    ASSERT_EQ(outcome.body.size(), body.size());
    EXPECT_TRUE(outcome.body == body);
}

TEST_F(CurlRequestLayerTest, SlowAnswerArrivesWhole) {
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789";
    // The 49 bytes go out 7 at a time. The head is 39 bytes long, so the sixth piece holds its
    // last 4 bytes and the first 3 of the body, and the layer has to split them correctly.
    server.script(Reply::slowly(answer, 7, 10ms));
    EXPECT_EQ(perform(layer, call_to(server)).body, "0123456789");
}

// The query returns the status line, the header lines and the closing empty line of the last
// answer. Line ends become CR LF even if the server sent bare LF, and nothing of a 1xx answer
// before it remains.
TEST_F(CurlRequestLayerTest, RawHeadersHoldTheFinalBlockWithCrLf) {
    struct Row {
        const char* name;
        std::string answer;
        std::string headers;
    };
    const Row rows[] = {
        {"plain", "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\nok",
         "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n"},
        {"bare LF", "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok",
         "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n"},
        {"interim answer dropped",
         "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
         "2\r\n\r\nok",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.script(Reply::raw(row.answer));
        Outcome outcome = perform(layer, call_to(server));
        EXPECT_EQ(outcome.headers, row.headers);
        EXPECT_EQ(outcome.body, "ok");
    }
}

// Follows the WinINet rule for a short buffer: the call fails, writes nothing to the buffer and
// sets the length to the size needed, counting the NUL. On success the length is that of the text
// alone.
TEST_F(CurlRequestLayerTest, HeaderBufferTooSmallIsLeftUntouched) {
    server.script(Reply::http(200, {"X-A: 1"}));
    const std::string raw = "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 0\r\n\r\n";
    InternetHandle internet =
        layer.InternetOpenA("Tool/1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    InternetHandle connect = layer.InternetConnectA(internet, "127.0.0.1", server.port(), nullptr,
                                                    nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    InternetHandle request = layer.HttpOpenRequestA(connect, "GET", "/", "HTTP/1.1", nullptr,
                                                    nullptr, INTERNET_FLAG_NO_COOKIES, 0);
    ASSERT_TRUE(layer.HttpSendRequestA(request, nullptr, 0, nullptr, 0));

    std::string buffer(raw.size() + 1, '#');
    // One byte short: the text is 46 bytes and would fit, but its NUL would not. The call reports
    // 47, which the second call passes back, and then 46 as the length written.
    auto length = std::uint32_t(raw.size());
    EXPECT_FALSE(layer.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length,
                                      nullptr));
    EXPECT_EQ(buffer, std::string(raw.size() + 1, '#'));
    EXPECT_EQ(length, raw.size() + 1);

    EXPECT_TRUE(layer.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length,
                                     nullptr));
    EXPECT_EQ(buffer, raw + '\0');
    EXPECT_EQ(length, raw.size());

    layer.InternetCloseHandle(request);
    layer.InternetCloseHandle(connect);
    layer.InternetCloseHandle(internet);
}

// Nothing of the 302 may leak into the result, neither its body "moved" nor its Location and
// Set-Cookie lines.
TEST_F(CurlRequestLayerTest, RedirectIsFollowedAndOnlyTheFinalAnswerComesBack) {
    server.script(Reply::http(302, {"Location: /next", "Set-Cookie: hop=1"}, "moved"));
    server.script(Reply::http(200, {"X-Final: 1"}, "final"));
    Outcome outcome = perform(layer, call_to(server));
    EXPECT_EQ(outcome.body, "final");
    EXPECT_EQ(outcome.headers, "HTTP/1.1 200 OK\r\nX-Final: 1\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(server.request(1).target(), "/next");
}

// The 302 itself becomes the answer, with its own body and headers, and the single recorded
// request shows that /next was not asked for.
TEST_F(CurlRequestLayerTest, RedirectIsNotFollowedWithTheFlag) {
    server.script(Reply::http(302, {"Location: /next"}, "moved"));
    Call call = call_to(server);
    call.flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    Outcome outcome = perform(layer, call);
    EXPECT_EQ(outcome.body, "moved");
    EXPECT_EQ(outcome.headers,
              "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(server.requests().size(), 1u);
}

// After 301, 302 and 303 a POST goes on as a GET without body; 307 and 308 repeat the POST with
// it. The Content-Type and Content-Length the caller wrote must go when the body goes, since a GET
// that still announced 7 bytes would leave the server waiting for them. Other lines, such as
// X-Keep, are carried on in both cases.
TEST_F(CurlRequestLayerTest, RedirectThatTurnsPostIntoGetDropsTheBody) {
    struct Row {
        int status;
        const char* next_method;
        bool body_carried;
    };
    const Row rows[] = {
        {301, "GET", false}, {302, "GET", false}, {303, "GET", false},
        {307, "POST", true}, {308, "POST", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // A new server for each row, so that request 1 is always the hop after the redirect.
        LoopbackServer hops;
        hops.script(Reply::http(row.status, {"Location: /next"}));
        hops.script(Reply::http(200, {}, "final"));
        Call call = call_to(hops);
        call.verb = "POST";
        call.headers = "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                       "7\r\nX-Keep: 1";
        call.body = "a=1&b=2";
        Outcome outcome = perform(layer, call);
        ASSERT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.body, "final");

        RecordedRequest next = hops.request(1);
        EXPECT_EQ(next.method(), row.next_method);
        EXPECT_EQ(next.header_values("X-Keep"), Lines{"1"});
        EXPECT_EQ(next.header("Content-Length").has_value(), row.body_carried);
        EXPECT_EQ(next.header("Content-Type").has_value(), row.body_carried);
        EXPECT_EQ(next.body, row.body_carried ? "a=1&b=2" : "");
    }
}

// Cookie, Authorization and Proxy-Authorization lines given by the caller are kept only while host
// and port stay the same. A different port on the same address already counts as another origin.
// The lower-case "cookie" shows that header names are matched without regard to case.
TEST_F(CurlRequestLayerTest, RedirectToAnotherOriginCarriesNoCredentials) {
    const std::string credentials = "cookie: a=1\r\nAuthorization: Basic eDp5\r\n"
                                    "X-Keep: 1\r\nProxy-Authorization: Basic cDpx";
    const Lines kept = {"cookie: a=1", "Authorization: Basic eDp5", "X-Keep: 1",
                        "Proxy-Authorization: Basic cDpx"};
    LoopbackServer other_address(LoopbackServerOptions{.address = "127.0.0.3"});
    LoopbackServer other_port;
    struct Row {
        const char* name;
        std::string location;
        // A reference, because two rows lead back to the fixture's own server and the others to a
        // second one.
        LoopbackServer& target;
        Lines lines; ///< after Host and User-Agent
    };
    const Row rows[] = {
        {"a path of the same origin", "/next", server, kept},
        {"the same origin written whole", server.url("/next"), server, kept},
        {"another address", other_address.url("/next"), other_address, {"X-Keep: 1"}},
        {"another port", other_port.url("/next"), other_port, {"X-Keep: 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.script(Reply::http(302, {"Location: " + row.location}));
        // Must come after the 302 above: in the same-origin rows both replies queue on one server
        // and are given out in that order.
        row.target.script(Reply::http(200, {}, "final"));
        Call call = call_to(server);
        call.headers = credentials;
        Outcome outcome = perform(layer, call);
        ASSERT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.body, "final");

        // Host has to name the server the hop went to, not the one first asked.
        Lines lines{"Host: " + row.target.host_port(), "User-Agent: Tool/1"};
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
        // The hop is the last request its target recorded.
        EXPECT_EQ(row.target.requests().back().header_lines, lines);
    }
}

// The chain goes from server to other and back to server. The last hop has the same origin as the
// first request, yet the Cookie line stays away, so the layer must remember that it dropped it and
// not just compare the current origin with the first.
TEST_F(CurlRequestLayerTest, CredentialsDroppedOnceStayDropped) {
    LoopbackServer other(LoopbackServerOptions{.address = "127.0.0.3"});
    server.script(Reply::http(302, {"Location: " + other.url("/away")}));
    other.script(Reply::http(302, {"Location: " + server.url("/back")}));
    server.script(Reply::http(200, {}, "final"));
    Call call = call_to(server);
    call.headers = "Cookie: a=1\r\nX-Keep: 1";
    ASSERT_EQ(perform(layer, call).body, "final");

    // Request 0 was the original one; request 1 is the third step of the chain.
    RecordedRequest back = server.request(1);
    EXPECT_EQ(back.target(), "/back");
    EXPECT_EQ(back.header_lines,
              (Lines{"Host: " + server.host_port(), "User-Agent: Tool/1", "X-Keep: 1"}));
}

// The send fails in both rows, so its result cannot tell them apart; whether the target saw a
// connection does.
TEST_F(CurlRequestLayerTest, PlainRequestFollowsToHttpsOnlyWithTheFlag) {
    struct Row {
        const char* name;
        std::uint32_t flags;
        bool target_reached;
    };
    const Row rows[] = {
        {"with the flag", plain_flags | INTERNET_FLAG_NO_COOKIES, true},
        {"without the flag", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES, false},
    };
    // The target speaks no TLS, so the hop fails once it has connected.
    CurlRequestLayer short_layer(CurlLimits{.connect_timeout = 300ms});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer secure_target;
        server.script(Reply::http(302, {"Location: https://" + secure_target.host_port() + "/"}));
        Call call = call_to(server);
        call.flags = row.flags;
        EXPECT_FALSE(perform(short_layer, call).sent);
        if (row.target_reached) {
            EXPECT_TRUE(secure_target.wait_for_connections(1));
        } else {
            EXPECT_EQ(secure_target.connection_count(), 0u);
        }
    }
    EXPECT_EQ(short_layer.open_handle_count(), 0u);
}

// With max_redirects = 2 the server sees the first request and two hops, 3 in all, and the third
// 302 fails the send. The headers of that 302 are not handed out either.
TEST_F(CurlRequestLayerTest, EndlessRedirectsFailTheSend) {
    CurlRequestLayer short_layer(CurlLimits{.max_redirects = 2});
    server.set_handler(
        [](const RecordedRequest&) { return Reply::http(302, {"Location: /again"}); });
    Outcome outcome = perform(short_layer, call_to(server));
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.headers, "");
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(short_layer.open_handle_count(), 0u);
}

// Request 0 stores sid and request 1 sends it. Request 2 has INTERNET_FLAG_NO_COOKIES, so it
// neither sends sid nor stores the hidden cookie it is given. Request 3 comes from another layer
// and still sends sid alone, which shows both that the store is shared and that hidden was not
// kept.
TEST_F(CurlRequestLayerTest, CookieStoreKeepsCookiesUnlessNoCookies) {
    // Its own address keeps the process-wide store's cookies away from the other tests.
    LoopbackServer jar(LoopbackServerOptions{.address = "127.0.0.2"});
    jar.script(Reply::http(200, {"Set-Cookie: sid=7; Path=/"}));
    jar.script(Reply::http(200));
    jar.script(Reply::http(200, {"Set-Cookie: hidden=1; Path=/"}));
    jar.script(Reply::http(200));
    Call with_store = call_to(jar);
    with_store.flags = plain_flags;
    Call without_store = call_to(jar);

    ASSERT_TRUE(perform(layer, with_store).sent);
    ASSERT_TRUE(perform(layer, with_store).sent);
    ASSERT_TRUE(perform(layer, without_store).sent);
    CurlRequestLayer other_layer;
    ASSERT_TRUE(perform(other_layer, with_store).sent);

    EXPECT_EQ(jar.request(1).header_values("Cookie"), Lines{"sid=7"});
    EXPECT_EQ(jar.request(2).header_values("Cookie"), Lines{});
    EXPECT_EQ(jar.request(3).header_values("Cookie"), Lines{"sid=7"});
}

// A proxy text with the prefix "http=" applies to plain http only; without a prefix it serves
// https too, through a CONNECT tunnel. Loopback hosts are reached directly in spite of the proxy.
TEST_F(CurlRequestLayerTest, ProxyServesTheSchemesItNames) {
    struct Row {
        const char* name;
        const char* prefix;
        std::string host;
        bool secure;
        std::string proxy_sees; ///< the request line the proxy receives; empty for none
        bool sent;
    };
    const Row rows[] = {
        {"http= serves plain http", "http=", "forecast.example", false,
         "GET http://forecast.example/x HTTP/1.1", true},
        {"bare serves plain http", "", "forecast.example", false,
         "GET http://forecast.example/x HTTP/1.1", true},
        {"bare tunnels https", "", "secure.example", true, "CONNECT secure.example:443 HTTP/1.1",
         false},
        {"http= leaves https direct", "http=", unresolvable_host, true, "", false},
        {"loopback bypasses", "", "127.0.0.1", false, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer proxy;
        // Refusing CONNECT with 403 makes the tunnelled send fail, so the test needs no TLS server
        // behind the proxy; the recorded request line is proof enough.
        proxy.set_handler([](const RecordedRequest& request) {
            return request.method() == "CONNECT" ? Reply::http(403)
                                                 : Reply::http(200, {}, "via proxy");
        });
        // Queued in every row, but only the loopback row reaches this server. The replies left
        // over are all alike, so it does not matter which one it gets.
        server.script(Reply::http(200, {}, "direct"));
        // Kept in a variable of its own because call.proxy is a bare pointer into it and has to
        // stay valid during perform.
        std::string proxy_text = row.prefix + proxy.host_port();
        Call call;
        call.host = row.host;
        call.port = row.host == "127.0.0.1" ? server.port() : 0;
        call.object = "/x";
        call.proxy = proxy_text.c_str();
        call.flags |= row.secure ? INTERNET_FLAG_SECURE : 0;
        Outcome outcome = perform(layer, call);
        EXPECT_EQ(outcome.sent, row.sent);
        auto seen = proxy.requests();
        if (row.proxy_sees.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            // Fatal, because the lines below index the first element.
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].request_line, row.proxy_sees);
            EXPECT_EQ(seen[0].header("Host"), row.secure ? row.host + ":443" : row.host);
            if (!row.secure) {
                EXPECT_EQ(outcome.body, "via proxy");
            }
        }
    }
}

// libcurl reads http_proxy by itself when no proxy is set, so direct access must switch that off.
// The host does not resolve, so the send could succeed only through the proxy.
TEST_F(CurlRequestLayerTest, DirectAccessIgnoresTheProxyEnvironment) {
    LoopbackServer proxy;
    proxy.script(Reply::http(200, {}, "via proxy"));
    ASSERT_EQ(setenv("http_proxy", proxy.url("").c_str(), 1), 0);
    Call call;
    call.host = unresolvable_host;
    Outcome outcome = perform(layer, call);
    // Removed before the checks, so that the variable does not reach later tests in this process.
    unsetenv("http_proxy");
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(proxy.requests().empty());
}

// Whether the failure comes from the name, the connection, a silent server or a malformed answer,
// the caller sees the same: send false, a first read of 0 bytes and a failed header query. Nothing
// already received, such as the text of the server that speaks no HTTP, may be handed out as a
// body.
TEST_F(CurlRequestLayerTest, FailedSendLeavesNoBodyAndNoHeaders) {
    struct Row {
        const char* name;
        std::optional<Reply> reply; ///< nullopt: the request goes to `host` and `port`
        std::string host;
        int port;
    };
    RefusedPort refused;
    Reply closes = Reply::silence();
    closes.close_after = true;
    Reply not_http = Reply::raw("SSH-2.0-OpenSSH_9.2\r\nsomething else\r\n");
    not_http.close_after = true;
    const Row rows[] = {
        {"unresolvable host", std::nullopt, unresolvable_host, 80},
        {"refused port", std::nullopt, "127.0.0.1", refused.port()},
        {"silent server", Reply::silence(), "", 0},
        {"closed without answer", closes, "", 0},
        {"not HTTP", not_http, "", 0},
        // curl takes no head line over 100 kB, and gives no way to raise that.
        {"a head line over curl's limit",
         Reply::http(200, {"X-Long: " + std::string(200 * 1024, 'l')}, "body"), "", 0},
    };
    // Ends the row with the silent server after 300 ms without a byte.
    CurlRequestLayer short_layer(CurlLimits{.receive_timeout = 300ms});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer target;
        Call call = call_to(target);
        if (row.reply) {
            target.script(*row.reply);
        } else {
            // Rows without a reply overwrite the address of the target server, which then stays
            // unused.
            call.host = row.host;
            call.port = row.port;
        }
        Outcome outcome = perform(short_layer, call);
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.body, "");
        EXPECT_EQ(outcome.read_counts, std::vector<std::uint32_t>{0});
        EXPECT_EQ(outcome.headers, "");
    }
    EXPECT_EQ(short_layer.open_handle_count(), 0u);
}

// Once the head has arrived the send counts as successful, and a later break or timeout only
// shortens the body: 100 bytes are announced, 4 arrive and 4 are handed out. Compare the silent
// server above, where no head came and the send fails.
TEST_F(CurlRequestLayerTest, BodyCutShortHandsOutWhatArrived) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    Reply closes = Reply::raw(head + "half");
    closes.close_after = true;
    // Leaves the connection open, so that only the receive timeout can end the transfer.
    Reply stalls = Reply::raw(head + "half");
    struct Row {
        const char* name;
        Reply reply;
    };
    const Row rows[] = {{"server closes mid-body", closes}, {"server stalls mid-body", stalls}};
    CurlRequestLayer short_layer(CurlLimits{.receive_timeout = 300ms});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer target;
        target.script(row.reply);
        Outcome outcome = perform(short_layer, call_to(target));
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.body, "half");
        EXPECT_EQ(outcome.read_counts.back(), 0u);
        EXPECT_EQ(outcome.headers, head);
    }
}

// With a cap of 10, a body of exactly 10 bytes ends normally, while one of 11 gives its first 10
// and then a failed read with count 0. The chunked row sends 6 + 6 = 12 bytes and loses "xy". In
// the last row 20 bytes follow an announced length of 4; only those 4 belong to the answer, so the
// cap is not touched.
TEST_F(CurlRequestLayerTest, BodyPastTheCapEndsAsAFailedReadAfterTheCap) {
    struct Row {
        const char* name;
        std::string answer;
        std::string body;
        bool last_read_succeeds;
    };
    const std::string ten = "0123456789";
    const Row rows[] = {
        {"at the cap", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + ten, ten, true},
        {"one byte past it", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + ten + "x", ten,
         false},
        {"chunked past it",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n6\r\n012345\r\n6\r\n6789xy\r\n0\r\n\r\n",
         ten, false},
        {"announcing less than it sends",
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + ten + ten, "0123", true},
    };
    CurlRequestLayer capped_layer(CurlLimits{.max_body_size = 10});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer target;
        target.script(Reply::raw(row.answer));
        Call call = call_to(target);
        // 10 is not a multiple of 3, so the cap falls inside a piece and the last bytes before it
        // must still be handed out.
        call.piece = 3;
        const Outcome outcome = perform(capped_layer, call);
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.body, row.body);
        EXPECT_EQ(outcome.read_counts.back(), 0u);
        EXPECT_EQ(outcome.last_read_succeeded, row.last_read_succeeds);
        // 17 characters are exactly the status line with its CR LF; the lines after it differ from
        // row to row.
        EXPECT_EQ(outcome.headers.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    }
    EXPECT_EQ(capped_layer.open_handle_count(), 0u);
}

// The limit is on silence, not on slowness: a head that comes one byte at a time, each well
// within the limit, takes several times the limit in all and still arrives.
TEST_F(CurlRequestLayerTest, SilenceLimitCountsBytesNotLines) {
    // 70 bytes at 30 ms each take about 2.1 seconds, seven times the limit. The X-Slow line alone
    // is 30 bytes, or 900 ms, so a timer reset only by finished lines would run out in the middle
    // of it.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(20, 's') + "\r\nContent-Length: 2\r\n\r\nok";
    server.script(Reply::slowly(answer, 1, 30ms));
    CurlRequestLayer short_layer(CurlLimits{.receive_timeout = 300ms});
    const Outcome outcome = perform(short_layer, call_to(server));
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.body, "ok");
    EXPECT_EQ(short_layer.open_handle_count(), 0u);
}

// The certificate is self-signed, so verification fails before any request is sent, and there is
// neither body nor header to hand out.
TEST_F(CurlRequestLayerTest, CertificateThatFailsVerificationFailsTheSend) {
    SelfSignedTlsServer tls;
    // Must stop the test here: with port 0 the layer would try the default https port, and the
    // send could fail for a reason that has nothing to do with the certificate.
    ASSERT_NE(tls.port(), 0) << "openssl s_server did not start";
    Call call;
    call.port = tls.port();
    call.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_SECURE;
    Outcome outcome = perform(layer, call);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.body, "");
    EXPECT_EQ(outcome.headers, "");
}

// Calls the layer directly because perform goes through the regular order only. Invalid opens
// return 0, and calls on a request that is unsent or closed must fail cleanly.
TEST_F(CurlRequestLayerTest, HandlesOpenAndCloseSanely) {
    InternetHandle internet =
        layer.InternetOpenA("Tool/1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(internet, 0u);
    EXPECT_EQ(
        layer.InternetConnectA(internet, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
        0u);
    EXPECT_EQ(layer.InternetConnectA(internet, nullptr, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP,
                                     0, 0),
              0u);
    InternetHandle connect = layer.InternetConnectA(internet, "127.0.0.1", server.port(), nullptr,
                                                    nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    InternetHandle request =
        layer.HttpOpenRequestA(connect, "GET", "/", "HTTP/1.1", nullptr, nullptr, 0, 0);
    ASSERT_NE(request, 0u);
    // Internet, connect and request; the two refused connects left no handle behind.
    EXPECT_EQ(layer.open_handle_count(), 3u);

    char buffer[16];
    std::uint32_t count = 99;
    // Nothing has been sent yet, so the read fails, but it must still set the count to 0, which is
    // what read loops like the one in perform stop on.
    EXPECT_FALSE(layer.InternetReadFile(request, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    // A request can be opened only beneath a connect handle, not directly beneath an internet
    // handle.
    EXPECT_EQ(layer.HttpOpenRequestA(internet, "GET", "/", "HTTP/1.1", nullptr, nullptr, 0, 0), 0u);

    // Closing the parent closes what was opened beneath it.
    EXPECT_TRUE(layer.InternetCloseHandle(internet));
    EXPECT_EQ(layer.open_handle_count(), 0u);
    // The request went with its parent, so its handle is no longer valid for closing or sending.
    EXPECT_FALSE(layer.InternetCloseHandle(request));
    EXPECT_FALSE(layer.HttpSendRequestA(request, nullptr, 0, nullptr, 0));
}

// Feeds take_header_line one line at a time. An empty line completes the block and is not stored
// in it; a status line after that starts a new block, while any other line, such as a trailer, is
// ignored. Each stored line ends in CR LF, even if it came with a bare LF or with no line end at
// all.
TEST(ResponseHeadTest, LinesAsLibcurlHandsThemOverMakeTheFinalBlock) {
    struct Row {
        const char* name;
        Lines pieces;
        std::string block;
        int status;
        // Set by the empty line, not by the status line: the last row already has a block and a
        // status but is not complete.
        bool complete;
    };
    const Row rows[] = {
        {"the final answer after a 100 Continue, a bare LF ended by CR LF",
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "A: 1\n", "\r\n"},
         "HTTP/1.1 200 OK\r\nA: 1\r\n",
         200,
         true},
        {"trailers after the empty line left out",
         {"HTTP/1.1 200 OK\r\n", "\r\n", "T: x\r\n"},
         "HTTP/1.1 200 OK\r\n",
         200,
         true},
        {"a status line that ends in its number, nothing behind it",
         {"HTTP/1.1 204"},
         "HTTP/1.1 204\r\n",
         204,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts empty for each row, because the block, the status and the completed state build
        // up from call to call.
        ResponseHead head;
        for (const std::string& piece : row.pieces) {
            // A buffer of the piece's own size, so that a read past its end is caught.
            const std::vector<char> exact(piece.begin(), piece.end());
            take_header_line(head, std::string_view(exact.data(), exact.size()));
        }
        EXPECT_EQ(head.block, row.block);
        EXPECT_EQ(head.status, row.status);
        EXPECT_EQ(head.complete, row.complete);
    }
}

} // namespace
