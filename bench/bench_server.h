// A small HTTP server on 127.0.0.1 for the benchmarks: each request gets a ready answer, chosen by
// the request's body, then the connection closes. It records nothing, so that it never is the
// bottleneck.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>

class BenchServer {
  public:
    /// Answers with status 200 and the body that `by_request_body` holds for the request's body,
    /// `body` when it holds none; each with its Content-Length.
    explicit BenchServer(const std::string& body,
                         const std::map<std::string, std::string>& by_request_body = {});
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    /// "127.0.0.1:PORT"
    std::string host_port() const;
    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;

  private:
    void serve(std::stop_token stop);
    const std::string& answer_for(const std::string& request_body) const;

    std::string answer_;
    std::map<std::string, std::string> answers_; ///< whole answers by request body
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};
