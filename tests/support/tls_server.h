// A TLS server on 127.0.0.1 whose certificate no client trusts.
//
// `openssl s_server` with a self-signed certificate made for the test.
#pragma once

#include <chrono>
#include <filesystem>
#include <sys/types.h>

class SelfSignedTlsServer {
  public:
    /// Starts the server and waits up to `deadline` for it to name its port; `port()` is 0 when
    /// openssl could not make the certificate, did not start, or named no port in time.
    explicit SelfSignedTlsServer(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    int port() const { return port_; }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    int output_ = -1;
    int port_ = 0;
};
