#include "http/http_request.h"
#include "platform/curl_request_layer.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refused_port.h"
#include "tests/support/seam_swap.h"
#include "tests/support/unresolvable_host.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace http;

namespace {

using namespace std::chrono_literals;

const Text no_headers(5000, ' ');

std::string as_string(const ByteSet& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Reply closing(Reply reply) {
    reply.close_after = true;
    return reply;
}

/// What the caller sees after one request.
struct Outcome {
    std::string body;
    Text response_headers;
    Text received_cookies;
};

/// A request with cookies given and no merge, so that `received_cookies` shows exactly the
/// Set-Cookie values of the answer and the process-wide cookie store stays out of it.
Outcome fetch(const std::string& url) {
    Text cookies;
    Text received_cookies = "stale";
    Text response_headers = "stale";
    const ByteSet body = http_request({.url = url,
                                       .cookies = &cookies,
                                       .received_cookies = &received_cookies,
                                       .response_headers = &response_headers,
                                       .merge_received_cookies = false});
    return {as_string(body), response_headers, received_cookies};
}

void expect_send_failed(const Outcome& outcome) {
    EXPECT_EQ(outcome.body, "");
    EXPECT_EQ(outcome.response_headers, no_headers);
    EXPECT_EQ(outcome.received_cookies, "");
}

/// The libcurl layer with limits short enough for a test, in place of the default one.
class HttpRequestFaults : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(layer.open_handle_count(), 0u); }

    static constexpr int max_redirects = 3;
    CurlRequestLayer layer{CurlLimits{
        .connect_timeout = 2s, .receive_timeout = 300ms, .max_redirects = max_redirects}};
    RequestLayerSwap swap{layer};
};

// The layer's body cap ends the reads like a body cut short there: the routine gives the bytes up
// to the cap, and the answer's headers and cookies as they came.
TEST(HttpRequestBodyCap, BodyPastTheCapGivesTheBytesUpToIt) {
    CurlRequestLayer capped_layer{CurlLimits{.max_body_size = 2500}};
    set_request_layer(&capped_layer);
    LoopbackServer server;
    const std::string body(4000, 'b');
    server.script(Reply::http(200, {"Set-Cookie: a=1"}, body));
    const Outcome outcome = fetch(server.url("/large"));
    set_request_layer(nullptr);
    EXPECT_EQ(outcome.body, body.substr(0, 2500));
    EXPECT_EQ(outcome.response_headers,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 4000\r\n\r\n");
    EXPECT_EQ(outcome.received_cookies, "a=1");
    EXPECT_EQ(capped_layer.open_handle_count(), 0u);
}

struct AnswerRow {
    const char* name;
    Reply reply;
    std::string body;
    /// The raw headers; nullopt for the road of a send that fails.
    std::optional<Text> response_headers;
    Text received_cookies;
};

// Whatever arrived of a body that is cut short, stalled or overlong comes back once its head has
// ended, at its empty line or at the close of the connection; a head that the receive limit
// cuts off is a send that fails.
TEST_F(HttpRequestFaults, DamagedAnswersEndOnTheirRoad) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nContent-Length: 10\r\n\r\n";
    const std::string chunked_head =
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string cut_chunks = chunked_head + "5\r\nhello\r\na\r\n0123";
    const AnswerRow rows[] = {
        {"headers, then a stall", Reply::raw(head), "", head, "a=1"},
        {"headers and part of the body, then a stall", Reply::raw(head + "0123"), "0123", head,
         "a=1"},
        {"body shorter than its Content-Length, then close", closing(Reply::raw(head + "0123")),
         "0123", head, "a=1"},
        {"body longer than its Content-Length", closing(Reply::raw(head + "0123456789extra")),
         "0123456789", head, "a=1"},
        {"chunked body cut inside a chunk, then close", closing(Reply::raw(cut_chunks)),
         "hello0123", chunked_head, "a=1"},
        {"chunked body cut inside a chunk, then a stall", Reply::raw(cut_chunks), "hello0123",
         chunked_head, "a=1"},
        {"status line and empty line, then close", closing(Reply::raw("HTTP/1.1 200 OK\r\n\r\n")),
         "", "HTTP/1.1 200 OK\r\n\r\n", ""},
        {"status line and empty line, body until close",
         closing(Reply::raw("HTTP/1.1 200 OK\r\n\r\nrest")), "rest", "HTTP/1.1 200 OK\r\n\r\n", ""},
        {"status line only, then close", closing(Reply::raw("HTTP/1.1 200 OK\r\n")), "",
         "HTTP/1.1 200 OK\r\n\r\n", ""},
        {"status line and a header, then close",
         closing(Reply::raw("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n")), "",
         "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n", "a=1"},
        {"status line and a header, then a stall",
         Reply::raw("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n"), "", std::nullopt, ""},
        {"100 Continue before the answer",
         Reply::raw("HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n"
                    "HTTP/1.1 200 OK\r\nSet-Cookie: late=2\r\nContent-Length: 2\r\n\r\nok"),
         "ok", "HTTP/1.1 200 OK\r\nSet-Cookie: late=2\r\nContent-Length: 2\r\n\r\n", "late=2"},
        {"redirect to an unresolvable host",
         Reply::http(302, {"Location: http://" + unresolvable_host + "/", "Set-Cookie: hop=1"},
                     "moved"),
         "", std::nullopt, ""},
    };
    for (const AnswerRow& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        server.script(row.reply);

        const Outcome outcome = fetch(server.url("/"));

        if (row.response_headers) {
            EXPECT_EQ(outcome.body, row.body);
            EXPECT_EQ(outcome.response_headers, *row.response_headers);
            EXPECT_EQ(outcome.received_cookies, row.received_cookies);
        } else {
            expect_send_failed(outcome);
        }
    }
}

TEST_F(HttpRequestFaults, RedirectLoopEndsAfterTheLastHopAllowed) {
    LoopbackServer server;
    server.set_handler([](const RecordedRequest&) {
        return Reply::http(302, {"Location: /again", "Set-Cookie: hop=1"}, "moved");
    });
    Text cookies = "a=1";
    Text received_cookies = "stale";
    Text response_headers;

    const ByteSet body = http_request({.url = server.url("/"),
                                       .cookies = &cookies,
                                       .received_cookies = &received_cookies,
                                       .response_headers = &response_headers});

    EXPECT_TRUE(body.empty());
    EXPECT_EQ(response_headers, no_headers);
    // The merge still runs, with nothing received.
    EXPECT_EQ(received_cookies, "a=1");
    EXPECT_EQ(cookies, "a=1");
    EXPECT_EQ(server.requests().size(), std::size_t{max_redirects + 1});
}

/// A raw answer whose head, from its status line to its empty line, is `size` bytes long.
std::string answer_with_head_of(std::size_t size) {
    const std::string start = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 4\r\nX-Pad: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(size - start.size() - end.size(), 'p') + end + "body";
}

// The buffer of 5000 bytes holds the head and the zero byte after it; a head that does not fit
// gives 5000 spaces and no received cookies.
TEST_F(HttpRequestFaults, HeadFitsTheBufferUpToOneByteBelowItsSize) {
    struct Row {
        const char* name;
        std::size_t head_size;
        bool fits;
    };
    const Row rows[] = {
        {"4998 bytes fit", 4998, true},     {"4999 bytes and the zero byte fit", 4999, true},
        {"5000 bytes do not", 5000, false}, {"5001 bytes do not", 5001, false},
        {"far too many", 20000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        const std::string answer = answer_with_head_of(row.head_size);
        server.script(Reply::raw(answer));

        const Outcome outcome = fetch(server.url("/"));

        EXPECT_EQ(outcome.body, "body");
        if (row.fits) {
            EXPECT_EQ(outcome.response_headers, answer.substr(0, row.head_size));
            EXPECT_EQ(outcome.received_cookies, "a=1");
        } else {
            EXPECT_EQ(outcome.response_headers, no_headers);
            EXPECT_EQ(outcome.received_cookies, "");
        }
    }
}

std::size_t open_descriptor_count() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Every road, the answer, the redirect, the cut body and the refused connection, gives back
// its handles and its descriptors.
TEST_F(HttpRequestFaults, ThousandRequestsLeaveNoHandleOrDescriptorOpen) {
    {
        // The first request sets up what the transport keeps for the life of the process.
        LoopbackServer warm_up;
        fetch(warm_up.url("/"));
    }
    const std::size_t descriptors_before = open_descriptor_count();
    {
        LoopbackServer server;
        server.set_handler([](const RecordedRequest& request) {
            if (request.target() == "/moved") {
                return Reply::http(302, {"Location: /ok"});
            }
            if (request.target() == "/cut") {
                return closing(Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01"));
            }
            return Reply::http(200, {"Set-Cookie: a=1"}, "ok");
        });
        const RefusedPort refused;
        const std::string urls[] = {server.url("/ok"), server.url("/moved"), server.url("/cut"),
                                    "http://" + refused.host_port() + "/"};
        const std::string bodies[] = {"ok", "ok", "01", ""};
        for (int i = 0; i < 1000; ++i) {
            const Outcome outcome = fetch(urls[i % 4]);
            ASSERT_EQ(outcome.body, bodies[i % 4]) << "request " << i;
            ASSERT_EQ(layer.open_handle_count(), 0u) << "request " << i;
        }
    }
    EXPECT_EQ(open_descriptor_count(), descriptors_before);
}

} // namespace
