/*
 * Serves ready HTTP answers from one background thread, one connection at a time; further clients
 * wait in the listen backlog. The constructor renders the answers with their heads, binds a
 * loopback port and starts the thread last. From then on the thread only reads those members, so
 * they need no lock. For each connection it reads the whole request, looks up the answer by the
 * request's body, sends it and closes.
 */
#include "bench/bench_server.h"

#include "platform/ascii.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The Content-Length of a request head, 0 when it has none.
std::size_t content_length(std::string_view head) {
    // The leading line break ties the match to the start of a header line, so the name inside
    // another header's value does not count.
    constexpr std::string_view name = "\r\nContent-Length:";
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;
         at = head.find("\r\n", at + 2)) {
        if (platform::starts_with_ignoring_ascii_case(head.substr(at), name)) {
            // strtoull skips the blanks after the colon and stops at the line break that ends the
            // header, so it stays inside the request.
            return std::strtoull(head.data() + at + name.size(), nullptr, 10);
        }
    }
    return 0;
}

// Reads a request, its body as long as Content-Length says; false when the client went away.
bool read_request(int fd, std::string& body) {
    std::string request;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    std::size_t length = 0;
    // recv may return any part of the request. With a head of 120 bytes and a Content-Length of
    // 30, the loop runs until 150 bytes are there; without a body it ends with the head.
    while (head_end == std::string::npos || request.size() < head_end + length) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        request.append(buffer, static_cast<std::size_t>(got));
        // Searches the whole request again, since the blank line may be split between two reads.
        if (head_end == std::string::npos &&
            (head_end = request.find("\r\n\r\n")) != request.npos) {
            head_end += 4;
            length = content_length(std::string_view(request).substr(0, head_end));
        }
    }
    body = request.substr(head_end, length);
    return true;
}

std::string whole_answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, a client that closed early would raise SIGPIPE and end the whole
        // benchmark process. send may also take only part of the bytes, hence the loop.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

} // namespace

BenchServer::BenchServer(const std::string& body,
                         const std::map<std::string, std::string>& by_request_body)
    : answer_(whole_answer(body)) {
    for (const auto& [request_body, answer] : by_request_body) {
        answers_.emplace(request_body, whole_answer(answer));
    }
    // The port in `address` stays 0, so the system picks a free one, and getsockname reads it back
    // for host_port.
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listen_fd_, 64) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the bench server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because serve uses the listening socket and the answers at once.
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

// Joins before closing, so that serve never polls a descriptor that is closed or already reused.
// An idle thread notices the stop within about 50 ms; one busy with a client finishes that client
// first.
BenchServer::~BenchServer() {
    thread_.request_stop();
    thread_.join();
    close(listen_fd_);
}

const std::string& BenchServer::answer_for(const std::string& request_body) const {
    const auto found = answers_.find(request_body);
    return found != answers_.end() ? found->second : answer_;
}

std::string BenchServer::host_port() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string BenchServer::url(const std::string& path) const {
    return "http://" + host_port() + path;
}

void BenchServer::serve(std::stop_token stop) {
    while (!stop.stop_requested()) {
        // A short poll lets the destructor stop the thread without a wake-up channel.
        pollfd waiting{listen_fd_, POLLIN, 0};
        // A timeout and an error both lead back to the check for a stop.
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::string body;
        // A client that left before its request was complete gets no answer, only the close.
        if (read_request(fd, body)) {
            send_all(fd, answer_for(body));
        }
        close(fd);
    }
}
