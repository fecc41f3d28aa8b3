#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void send_all(std::string_view bytes) {
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    /// Reads until `size` bytes have come or the server closes.
    std::string receive(std::size_t size) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < size) {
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
    client.send_all(post + get);
    std::string expected = first.pieces[0] + second.pieces[0];
    EXPECT_EQ(client.receive(expected.size()), expected);

    ASSERT_TRUE(server.wait_for_requests(2));
    RecordedRequest a = server.request(0);
    EXPECT_EQ(a.request_line, "POST /a HTTP/1.1");
    EXPECT_EQ(a.header_lines, (std::vector<std::string>{"Host: x", "Transfer-Encoding: chunked"}));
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

} // namespace
