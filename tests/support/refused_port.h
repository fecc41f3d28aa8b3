// A loopback port that refuses every connection, for the tests of a connection that fails.
#pragma once

#include <string>

/// Bound on 127.0.0.1, so that nobody else can listen on the port, but never listening itself.
class RefusedPort {
  public:
    /// Throws std::system_error when no loopback port can be bound.
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return port_; }
    /// "127.0.0.1:PORT"
    std::string host_port() const;

  private:
    int fd_;
    int port_ = 0;
};
