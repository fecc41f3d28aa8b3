/*
 * Sends http_request over real sockets to a loopback server and checks the bytes that arrive and
 * the answers that come back. A test queues its replies with script, in the order the requests
 * will use them, then makes the call and reads the recorded requests by index, counted from 0 per
 * server. Table rows start a server of their own, so their indexes begin again. Where the exact
 * head matters, the raw request is compared with one built by request_head, so an added, missing
 * or moved line fails the test.
 */
#include "http/http_request.h"
#include "platform/bytes.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refused_port.h"
#include "tests/support/unresolvable_host.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace http;

namespace {

using Lines = std::vector<std::string>;

// Differs from the default agent, so finding it on the wire shows that the caller's line was used.
const std::string agent_line_value = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

// Uses the iterator range, so zero bytes inside a body are kept.
std::string as_string(const ByteSet& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The term i / 251 keeps the pattern from repeating every 256 bytes: index 0 gives 0, while index
// 256 gives 7936 + 1, which is 1 in the low byte. Neighbouring pieces of 1024 bytes therefore
// differ, and a lost, doubled or exchanged piece changes the text.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    }
    return bytes;
}

TEST(HttpRequestWire, DefaultLinesAndAgentOfAPlainGet) {
    LoopbackServer server;
    server.script(Reply::http(200, {}, "ok"));
    const std::string url = server.url("/test/api/Data/GetDcIssueAndDate");

    EXPECT_EQ(as_string(http_request({.url = url})), "ok");

    const RecordedRequest request = server.request(0);
    EXPECT_EQ(request.request_line, "GET /test/api/Data/GetDcIssueAndDate HTTP/1.1");
    // header_values returns every line of that name, so comparing with a list of one also rules
    // out a second User-Agent added by the transport.
    EXPECT_EQ(request.header_values("User-Agent"), Lines{std::string(default_user_agent)});
    EXPECT_EQ(request.header_values("Accept"), Lines{"*/*"});
    EXPECT_EQ(request.header_values("Referer"), Lines{url});
    EXPECT_EQ(request.header_values("Accept-Language"), Lines{"zh-cn"});
    // An empty list means that no such line arrived, not a line with an empty value.
    EXPECT_EQ(request.header_values("Cookie"), Lines{});
}

// The block includes lines a transport usually writes by itself, such as Connection,
// Content-Length and User-Agent. They must arrive as the caller wrote them, without a second copy.
TEST(HttpRequestWire, CallersLinesArriveInOrderOnceEach) {
    LoopbackServer server;
    server.script(Reply::http(200));
    const std::string body = "HashCode=2101";
    const std::pair<std::string, std::string> lines[] = {
        {"Connection", "keep-alive"},
        {"Content-Length", std::to_string(body.size())},
        {"Accept", "text/plain, */*; q=0.01"},
        {"User-Agent", agent_line_value},
        {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
        {"Origin", "http://www.forecast.example"},
        {"Referer", "http://www.forecast.example/"},
        {"Accept-Encoding", "gzip, deflate"},
        {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
    };
    std::string block;
    // Holds the lines without line ends, which is how the server records them, while block holds
    // the same lines as the text to send.
    Lines sent;
    for (const auto& [name, value] : lines) {
        sent.push_back(name + ": " + value);
        block += sent.back() + "\r\n";
    }
    ByteSet body_bytes = to_bytes(body);

    http_request({.url = server.url("/test/api/data/GetDcMatchForecast"),
                  .method = method_post,
                  .extra_headers = block,
                  .no_redirect = true,
                  .body_bytes = &body_bytes});

    const RecordedRequest request = server.request(0);
    EXPECT_EQ(request.method(), "POST");
    EXPECT_EQ(request.body, body);
    Lines arrived;
    // Keeps the caller's lines in order of arrival and passes over others such as Host. A line
    // that arrived twice would be collected twice and make the lists differ.
    for (const std::string& line : request.header_lines) {
        if (std::find(sent.begin(), sent.end(), line) != sent.end()) {
            arrived.push_back(line);
        }
    }
    EXPECT_EQ(arrived, sent);
    // The loop above overlooks a second line with the same name and another value. Asking for the
    // values by name catches it.
    for (const auto& [name, value] : lines) {
        SCOPED_TRACE(name);
        EXPECT_EQ(request.header_values(name), Lines{value});
    }
}

TEST(HttpRequestWire, WholeHeadOfAPostWithCookies) {
    LoopbackServer server;
    server.script(Reply::http(200, {}, "ok"));
    const std::string url = server.url("/form?k=1");
    // The cookies have no name before them, so the Cookie line expected below is made by the call.
    Text cookies = "sid=7; lang=en";

    const ByteSet body = http_request({.url = url,
                                       .method = method_post,
                                       .body_text = "a=1&b=2",
                                       .cookies = &cookies,
                                       .extra_headers = "x-trace: 9\r\n"});

    EXPECT_EQ(as_string(body), "ok");
    // The order is fixed: Host and the agent, the caller's lines with normalised names, the
    // defaults, the form content type, the cookies and last the length. Content-Length is 7
    // because a=1&b=2 has seven bytes.
    const Lines lines = {
        "Host: " + server.host_port(),
        "User-Agent: " + std::string(default_user_agent),
        "X-Trace: 9",
        "Accept: */*",
        "Referer: " + url,
        "Accept-Language: zh-cn",
        "Content-Type: application/x-www-form-urlencoded",
        "Cookie: sid=7; lang=en",
        "Content-Length: 7",
    };
    EXPECT_EQ(server.request(0).raw, request_head("POST /form?k=1 HTTP/1.1", lines) + "a=1&b=2");
}

// lines also covers the User-Agent line, since it depends on the row: it can be the default, the
// caller's value or absent.
struct LineEndRow {
    const char* name;
    std::string extra_headers;
    Lines lines; ///< between Host and the default lines
};

// A bare LF or a lone CR in the caller's text splits it into separate lines, so neither character
// arrives inside a line. When the name is found but has no value, the agent is null and no
// User-Agent line is sent at all. With X-User-Agent: T the agent becomes T, and the caller's own
// line is still sent after it.
TEST(HttpRequestWire, LineEndsInTheCallersTextNeverRideInsideALine) {
    const std::string agent_line = "User-Agent: " + std::string(default_user_agent);
    const LineEndRow rows[] = {
        {"an agent of no value before the next line",
         "X-User-Agent:\r\nX-B: 2",
         {"X-User-Agent:", "X-B: 2"}},
        {"an agent ended by a bare LF",
         "X-User-Agent: T\nX-B: 2",
         {"User-Agent: T", "X-User-Agent: T", "X-B: 2"}},
        {"a lone CR inside a line", "X-A: 1\rX-B: 2", {agent_line, "X-A: 1", "X-B: 2"}},
    };
    for (const LineEndRow& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        server.script(Reply::http(200));
        const std::string url = server.url("/");

        http_request({.url = url, .extra_headers = row.extra_headers});

        Lines lines{"Host: " + server.host_port()};
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
        lines.insert(lines.end(), {"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn"});
        // The whole request is compared, so a stray CR or LF left within a line would show.
        EXPECT_EQ(server.request(0).raw, request_head("GET / HTTP/1.1", lines));
    }
}

// An empty content_type means that the line must be absent, as for PUT.
struct LargeBodyRow {
    const char* name;
    int method;
    std::size_t size;
    Lines content_type;
};

// The sizes lie on both sides of 1 MiB: 3000 bytes, 1048577, which is one byte over, and 3 times 2
// to the 19th, which is 1.5 MiB.
TEST(HttpRequestWire, BodiesArriveByteForByteWithoutWaitingForAContinue) {
    const LargeBodyRow rows[] = {
        {"a POST form", method_post, 3000, {"application/x-www-form-urlencoded"}},
        {"a POST over 1 MiB",
         method_post,
         (std::size_t{1} << 20) + 1,
         {"application/x-www-form-urlencoded"}},
        {"a PUT over 1 MiB", method_put, std::size_t{3} << 19, {}},
    };
    for (const LargeBodyRow& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        server.script(Reply::http(200));
        const std::string body = patterned(row.size);
        // A second copy of the body, because the call takes a pointer it may write through and the
        // check needs the original.
        ByteSet body_bytes(body.begin(), body.end());

        http_request({.url = server.url("/form"), .method = row.method, .body_bytes = &body_bytes});

        const RecordedRequest request = server.request(0);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of body; the size
        // that arrived is printed instead.
        EXPECT_TRUE(request.body == body) << request.body.size() << " bytes arrived";
        EXPECT_EQ(request.header_values("Content-Type"), row.content_type);
        // curl would otherwise hold a body over 1 MiB back for a second, waiting for a 100.
        EXPECT_EQ(request.header_values("Expect"), Lines{});
        EXPECT_EQ(request.header_values("Content-Length"), Lines{std::to_string(row.size)});
    }
}

TEST(HttpRequestWire, BodiesComeBackWhole) {
    // No bytes, a body of three pieces with the last one short, and 50 MiB, which makes the
    // receiving buffer grow many times.
    for (const std::size_t size : {std::size_t{0}, std::size_t{2500}, std::size_t{50} << 20}) {
        SCOPED_TRACE(size);
        LoopbackServer server;
        const std::string body = patterned(size);
        server.script(Reply::http(200, {"Content-Type: application/octet-stream"}, body));

        const ByteSet received = http_request({.url = server.url("/body")});

        EXPECT_TRUE(as_string(received) == body);
    }
}

TEST(HttpRequestWire, RedirectIsFollowed) {
    LoopbackServer server;
    // The replies are used in order: the redirect answers /first and the second one answers /next.
    server.script(Reply::http(302, {"Location: /next"}, "moved"));
    server.script(Reply::http(200, {}, "final"));
    Text response_headers;

    const ByteSet body =
        http_request({.url = server.url("/first"), .response_headers = &response_headers});

    EXPECT_EQ(as_string(body), "final");
    // rfind with position 0 tests whether the text begins with the status line. The headers must
    // be those of the final response, not of the redirect before it.
    EXPECT_EQ(response_headers.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(server.request(1).target(), "/next");
}

// The first redirect stays on the same server and keeps the Cookie line. The second leads to
// another address and must lose it, while ordinary lines such as Accept-Language go along.
TEST(HttpRequestWire, GivenCookiesStayWithTheirOrigin) {
    LoopbackServer first;
    // An address of its own makes this a different host and not just another port.
    LoopbackServer elsewhere(LoopbackServerOptions{.address = "127.0.0.3"});
    first.script(Reply::http(302, {"Location: /same"}));
    first.script(Reply::http(302, {"Location: " + elsewhere.url("/other")}));
    elsewhere.script(Reply::http(200, {}, "final"));
    Text cookies = "sid=7";

    const ByteSet body = http_request({.url = first.url("/"), .cookies = &cookies});

    EXPECT_EQ(as_string(body), "final");
    EXPECT_EQ(first.request(1).header_values("Cookie"), Lines{"sid=7"});
    EXPECT_EQ(elsewhere.request(0).header_values("Cookie"), Lines{});
    EXPECT_EQ(elsewhere.request(0).header_values("Accept-Language"), Lines{"zh-cn"});
}

// set_cookie_line is put into the reply as it stands, without a line end of its own.
struct ReturningCookieRow {
    const char* name;
    std::string set_cookie_line;
    std::optional<std::string> cookie_line; ///< the next request's; nullopt for none
};

// What a server set comes back in the next request's Cookie line and nowhere else, whether the
// caller keeps the list (given cookies, merged) or the layer's own cookie store does.
TEST(HttpRequestWire, ReceivedCookiesGoBackInsideTheCookieLine) {
    const ReturningCookieRow merged_rows[] = {
        {"a bare CR inside the value", "Set-Cookie: a=1\rX-Injected: yes", "Cookie: a=1"},
        {"a value holding the line's name", "Set-Cookie: X-Injected: yes Cookie: b=2",
         "Cookie: X-Injected: yes Cookie: b=2"},
        {"a bare CR before the name", "Set-Cookie: c=3\rCookie: X-Injected: yes", "Cookie: c=3"},
    };
    for (const ReturningCookieRow& row : merged_rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        // The reply is written out raw so that the bare CR reaches the client unchanged.
        server.script(Reply::raw("HTTP/1.1 200 OK\r\n" + row.set_cookie_line +
                                 "\r\nContent-Length: 0\r\n\r\n"));
        server.script(Reply::http(200));
        // The list starts empty but its pointer is given, so the first call merges the received
        // cookies into it and the second call sends them. The layer's own store plays no part.
        Text cookies;
        http_request({.url = server.url("/set"), .cookies = &cookies});
        http_request({.url = server.url("/back"), .cookies = &cookies});

        const std::string url = server.url("/back");
        // The Cookie line comes last here because the call puts it into the header text. Every
        // merged row has a cookie_line, which the dereference relies on.
        const Lines lines = {"Host: " + server.host_port(),
                             "User-Agent: " + std::string(default_user_agent),
                             "Accept: */*",
                             "Referer: " + url,
                             "Accept-Language: zh-cn",
                             *row.cookie_line};
        EXPECT_EQ(server.request(1).raw, request_head("GET /back HTTP/1.1", lines));
    }

    // The store is process-wide: an address of their own keeps these cookies from other tests.
    const std::pair<ReturningCookieRow, const char*> store_rows[] = {
        {{"a bare CR inside the value", "Set-Cookie: a=1\rX-Injected: yes", "Cookie: a=1"},
         "127.0.0.5"},
        {{"a value holding the line's name", "Set-Cookie: b=X-Injected: yes Cookie: c",
          "Cookie: b=X-Injected: yes Cookie: c"},
         "127.0.0.6"},
    };
    for (const auto& [row, address] : store_rows) {
        SCOPED_TRACE(std::string("cookie store: ") + row.name);
        LoopbackServer server(LoopbackServerOptions{.address = address});
        server.script(Reply::raw("HTTP/1.1 200 OK\r\n" + row.set_cookie_line +
                                 "\r\nContent-Length: 0\r\n\r\n"));
        server.script(Reply::http(200));
        // Neither call passes cookies, so it is the layer's store that has to keep the value and
        // return it.
        http_request({.url = server.url("/set")});
        http_request({.url = server.url("/back")});

        const std::string url = server.url("/back");
        Lines lines = {"Host: " + server.host_port(),
                       "User-Agent: " + std::string(default_user_agent)};
        // A cookie from the store stands directly after the agent and before the default lines,
        // unlike one the caller gives.
        if (row.cookie_line) {
            lines.push_back(*row.cookie_line);
        }
        lines.insert(lines.end(), {"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn"});
        EXPECT_EQ(server.request(1).raw, request_head("GET /back HTTP/1.1", lines));
    }
}

TEST(HttpRequestWire, RedirectComesBackWithNoRedirect) {
    LoopbackServer server;
    // One reply is enough, because the redirect itself is the result and /next is never asked for.
    server.script(Reply::http(302, {"Location: /next"}, "moved"));
    Text response_headers;

    const ByteSet body = http_request(
        {.url = server.url("/first"), .response_headers = &response_headers, .no_redirect = true});

    EXPECT_EQ(as_string(body), "moved");
    EXPECT_EQ(response_headers.rfind("HTTP/1.1 302", 0), 0u);
    // The Location line is there with its CR LF on both sides, so a caller can follow the redirect
    // itself.
    EXPECT_NE(response_headers.find("\r\nLocation: /next\r\n"), std::string::npos);
}

// Every row must end in the same outcome, so the URL is the only thing that varies.
struct SendFailureRow {
    const char* name;
    std::string url;
};

// Real connection failures must give the same results as the scripted failed send: an empty body,
// the text copied into body_bytes, 5000 spaces as headers and the given cookies in both lists.
TEST(HttpRequestWire, UnreachableServerGivesTheSendFailureRoad) {
    const RefusedPort refused;
    // Listens without a scripted reply. The rows with an @ use its port, so a call that dropped
    // the part before the @ would connect to it.
    LoopbackServer listening;
    const SendFailureRow rows[] = {
        {"refused port", "http://" + refused.host_port() + "/"},
        {"unresolvable host", "http://" + unresolvable_host + "/"},
        // The host is all that stands before the port, the user too: no such host exists.
        {"a user before the host", "http://user@" + listening.host_port() + "/"},
        {"an empty user before the host", "http://@" + listening.host_port() + "/"},
    };
    for (const SendFailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        Text cookies = "a=1";
        // The received list is expected to become a=1, the given cookies merged with nothing, so
        // the old text must not survive.
        Text received_cookies = "stale";
        Text response_headers;
        ByteSet body_bytes;

        const ByteSet body = http_request({.url = row.url,
                                           .method = method_post,
                                           .body_text = "x=1",
                                           .cookies = &cookies,
                                           .received_cookies = &received_cookies,
                                           .response_headers = &response_headers,
                                           .body_bytes = &body_bytes});

        EXPECT_TRUE(body.empty());
        EXPECT_EQ(body_bytes, to_bytes("x=1"));
        EXPECT_EQ(response_headers, std::string(5000, ' '));
        EXPECT_EQ(received_cookies, "a=1");
        EXPECT_EQ(cookies, "a=1");
    }
    // Checked once after all rows: the server was listening throughout, and no row may have
    // reached it.
    EXPECT_EQ(listening.connection_count(), 0u);
}

} // namespace
