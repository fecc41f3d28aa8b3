/*
 * Drives the loopback server with raw TCP bytes and checks what it answers, what it records and
 * when it hangs up. Client connects, sends literal request text and reads the reply back, so
 * answers are compared byte for byte, line ends included. Tests that expect recorded requests call
 * wait_for_requests before they look at the record. DescriptorFill serves the one test that
 * starves the process of descriptors, and has to be built after the server, which needs
 * descriptors of its own.
 */
#include "tests/support/loopback_server.h"
#include "tests/support/under_valgrind.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

/// A plain blocking client socket, so that the server is seen without any HTTP library.
class Client {
  public:
    explicit Client(const LoopbackServer& server) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(server.port());
        inet_pton(AF_INET, server.address().c_str(), &addr.sin_addr);
        timeval patience{.tv_sec = 20,
                         .tv_usec = 0}; // a broken server fails the test, not hangs it
        // After 20 seconds without data recv returns -1, not 0, so closed_by_server can tell a
        // silent server from one that hung up.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // The result is kept for the test to assert on, because a fatal gtest assertion cannot be
        // used in a constructor. The kernel completes the handshake from the listen backlog, so
        // true does not mean that the server has accepted yet.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { close(fd_); }
    // A copy would close the same descriptor a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    /// True when the server closes the connection before sending another byte.
    bool closed_by_server() {
        char byte;
        return recv(fd_, &byte, 1, 0) == 0;
    }
    void send_all(std::string_view bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
        // SIGPIPE that kills the test program. The assertion returns from send_all only; the
        // calling test runs on.
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    /// Reads until `size` bytes have come or the server closes.
    std::string receive(std::size_t size) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < size) {
            // A read may take more than is still wanted, so the result can be longer than `size`;
            // an equality check then shows surplus bytes.
            auto got = recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, std::size_t(got));
        }
        return bytes;
    }

  private:
    int fd_;
    bool connected_ = false;
};

TEST(LoopbackServer, AnswersPipelinedRequestsOnOneConnectionInOrder) {
    LoopbackServer server;
    Reply first = Reply::http(200, {"X-First: 1"}, "one");
    // The scripted reply goes to the first request, and the handler answers the second, for which
    // no script is left.
    server.script(first);
    server.set_handler([](const RecordedRequest& request) {
        return Reply::http(200, {}, "handled " + request.target());
    });
    Reply second = Reply::http(200, {}, "handled /b");
    const std::string post = "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n";
    const std::string get = "GET /b HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi";

    Client client(server);
    ASSERT_TRUE(client.connected());
    // Both requests leave in one send, so the server must find where the chunked body ends to see
    // that GET starts a new request.
    client.send_all(post + get);
    std::string expected = first.pieces[0] + second.pieces[0];
    EXPECT_EQ(client.receive(expected.size()), expected);

    ASSERT_TRUE(server.wait_for_requests(2));
    RecordedRequest a = server.request(0);
    EXPECT_EQ(a.request_line, "POST /a HTTP/1.1");
    EXPECT_EQ(a.header_lines, (std::vector<std::string>{"Host: x", "Transfer-Encoding: chunked"}));
    // The chunks of 3 and 2 bytes are joined; the size lines, the extension and the zero chunk
    // appear only in `raw`.
    EXPECT_EQ(a.body, "abcde");
    EXPECT_EQ(a.raw, post);
    RecordedRequest b = server.request(1);
    EXPECT_EQ(b.method(), "GET");
    EXPECT_EQ(b.body, "hi");
    EXPECT_EQ(b.raw, get);
    EXPECT_EQ(a.connection, 1);
    EXPECT_EQ(b.connection, 1);
}

TEST(LoopbackServer, ClosesAfterAReplyThatSaysSo) {
    LoopbackServer server;
    // Four body bytes come where nine are announced, so only the close can end this reply.
    Reply cut = Reply::slowly("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart", 5, {});
    cut.close_after = true;
    server.script(cut);
    Client client(server);
    ASSERT_TRUE(client.connected());
    client.send_all("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(client.receive(1000), "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart");
}

TEST(LoopbackServer, AnswersWithAnEmpty404WhenNothingIsScripted) {
    LoopbackServer server(LoopbackServerOptions{.address = "127.0.0.2"});
    Client client(server);
    ASSERT_TRUE(client.connected());
    client.send_all("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string expected = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(client.receive(expected.size()), expected);
    EXPECT_EQ(server.url("/x"), "http://127.0.0.2:" + std::to_string(server.port()) + "/x");
}

// Requests that a server could not take whole: each is answered once with its 4xx, its
// connection closed, and the server goes on answering others.
TEST(LoopbackServer, RefusesRequestsPastItsLimits) {
    struct Case {
        const char* name;
        std::string request;
        std::string answer;
    };
    const std::string too_large =
        "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    // The chunk size is 2^64 - 2: its 18-byte size line, the data and the 2-byte line end add up
    // to 18 after wrapping, which would pass as small. The parser therefore compares the bare size
    // with the limit first. The huge Content-Length still fits in 64 bits, hence 413, while "1x"
    // is no number at all and gives 400. The unfinished head has 2005 bytes, past the 1024
    // allowed.
    const Case cases[] = {
        {"a length that wraps the position",
         "POST / HTTP/1.1\r\nContent-Length: 18446744073709551527\r\n\r\nabc", too_large},
        {"a chunk size that wraps the position",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffe\r\nabc", too_large},
        {"a length that is not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\na",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"a head without an end", "GET /" + std::string(2000, 'a'),
         "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n"
         "Content-Length: 0\r\n\r\n"},
    };
    LoopbackServer server(LoopbackServerOptions{.limits = {.head = 1024, .body = 1024}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(server);
        ASSERT_TRUE(client.connected());
        client.send_all(c.request);
        // Asking for one byte more than the answer makes a second reply or stray byte show up in
        // the comparison.
        EXPECT_EQ(client.receive(c.answer.size() + 1), c.answer);
    }
    Client next(server);
    next.send_all("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(next.receive(45), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(server.wait_for_requests(1));
    // The four refused requests leave no record; only the last one counts.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(LoopbackServer, KeepsNoRequestsWhenToldNotTo) {
    LoopbackServer server(LoopbackServerOptions{.record = false});
    server.set_handler(
        [](const RecordedRequest& request) { return Reply::http(200, {}, request.target()); });
    Client client(server);
    // Neither request announces a body, so the second begins right after the first one's empty
    // line.
    client.send_all("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n");
    const std::string answers = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n/a"
                                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n/b";
    EXPECT_EQ(client.receive(answers.size()), answers);
    EXPECT_TRUE(server.requests().empty());
}

TEST(LoopbackServer, ClosesConnectionsIdleForTheTimeout) {
    LoopbackServer server(LoopbackServerOptions{.idle_timeout = std::chrono::milliseconds(50)});
    Client silent(server);
    Client half_a_head(server);
    // The head never gets its empty line, so this covers a connection that stalls after sending
    // something, next to one that sent nothing.
    half_a_head.send_all("GET / HT");
    EXPECT_TRUE(silent.closed_by_server());
    EXPECT_TRUE(half_a_head.closed_by_server());
}

// Fills the descriptor table of the process, all but `spare` descriptors, and empties it again.
class DescriptorFill {
  public:
    explicit DescriptorFill(int spare) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lower = saved_;
        // Only the soft limit drops, to 256 or less, which keeps the filling loop short and lets
        // the old value be restored without privileges.
        lower.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &lower);
        // Opens until open fails, which is how a full table shows itself.
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            fds_.push_back(fd);
        }
        for (; spare > 0 && !fds_.empty(); --spare) {
            close(fds_.back());
            fds_.pop_back();
        }
    }
    ~DescriptorFill() { empty(); }
    DescriptorFill(const DescriptorFill&) = delete;
    DescriptorFill& operator=(const DescriptorFill&) = delete;

    // Can run twice, as it does when a test calls it before the destructor.
    void empty() {
        for (const int fd : fds_) {
            close(fd);
        }
        // Without this the destructor would close the same numbers again, by then perhaps
        // belonging to the server's connections.
        fds_.clear();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

  private:
    rlimit saved_{};
    std::vector<int> fds_;
};

// With no descriptor to accept with, the connection waits in the backlog: the server tries again
// after a pause instead of at once, and takes the connection when a descriptor is free.
TEST(LoopbackServer, WaitsForADescriptorInsteadOfSpinning) {
    if (under_valgrind()) {
        GTEST_SKIP() << "valgrind keeps descriptors of its own past the lowered limit";
    }
    LoopbackServer server;
    DescriptorFill fill(1);
    Client client(server); // the one spare descriptor
    // Connecting succeeds although the server has no descriptor left to accept with, since the
    // backlog holds the connection.
    ASSERT_TRUE(client.connected());
    // Emptying the table before an accept has failed would leave the retry untested.
    ASSERT_TRUE(server.wait_for_refused_accepts(1));
    fill.empty();
    client.send_all("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.receive(45), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    // Retrying at once would have failed thousands of times before the table emptied.
    EXPECT_LT(server.refused_accepts(), 5u);
}

} // namespace
