// A small HTTP server on 127.0.0.1 for the benchmarks: every request on every connection gets the
// same answer, then the connection closes. It records nothing, so that it never is the bottleneck.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

class BenchServer {
  public:
    /// Answers with status 200 and `body`, with its Content-Length.
    explicit BenchServer(std::string body);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    /// "127.0.0.1:PORT"
    std::string host_port() const;
    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;

  private:
    void serve(std::stop_token stop);

    std::string answer_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};
