// A request layer that runs a test's probe at each send.
//
// The probe runs on the sending thread; every call goes on to the layer that was in place before.
#pragma once

#include "platform/inet.h"
#include "tests/support/seam_swap.h"

#include <functional>

/// Puts itself in place of the current layer on construction; puts that layer back on
/// destruction.
class SendWatch final : public platform::RequestLayer {
  public:
    explicit SendWatch(std::function<void()> at_send);
    SendWatch(const SendWatch&) = delete;
    SendWatch& operator=(const SendWatch&) = delete;

    platform::InternetHandle InternetOpenA(const char* agent, std::uint32_t access_type,
                                           const char* proxy, const char* proxy_bypass,
                                           std::uint32_t flags) override;
    platform::InternetHandle InternetConnectA(platform::InternetHandle internet,
                                              const char* server_name, int server_port,
                                              const char* user_name, const char* password,
                                              std::uint32_t service, std::uint32_t flags,
                                              std::uintptr_t context) override;
    platform::InternetHandle HttpOpenRequestA(platform::InternetHandle connect, const char* verb,
                                              const char* object_name, const char* version,
                                              const char* referrer, const char* const* accept_types,
                                              std::uint32_t flags, std::uintptr_t context) override;
    bool HttpSendRequestA(platform::InternetHandle request, const char* headers,
                          std::uint32_t headers_length, const void* optional,
                          std::uint32_t optional_length) override;
    bool InternetReadFile(platform::InternetHandle file, void* buffer, std::uint32_t bytes_to_read,
                          std::uint32_t* bytes_read) override;
    bool HttpQueryInfoA(platform::InternetHandle request, std::uint32_t info_level, void* buffer,
                        std::uint32_t* buffer_length, std::uint32_t* index) override;
    bool InternetCloseHandle(platform::InternetHandle handle) override;

  private:
    RequestLayerSwap swap_;
    platform::RequestLayer& inner_;
    std::function<void()> at_send_;
};
