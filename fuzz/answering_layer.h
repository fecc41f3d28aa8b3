// A request layer for the fuzz targets: answers every request with given raw headers and body,
// as the layer's contract says, and keeps what the request routine passed it.
#pragma once

#include "platform/inet.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string>

/// A string argument as passed: nullopt for a null pointer.
using PassedText = std::optional<std::string>;

class AnsweringLayer : public platform::RequestLayer {
  public:
    AnsweringLayer(std::string raw_headers, platform::ByteSet body);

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

    PassedText agent;
    std::uint32_t access_type = 0;
    PassedText proxy;
    std::uint32_t request_flags = 0;
    PassedText verb;
    /// The header text as far as the length passed.
    PassedText headers;
    /// The body as far as the length passed.
    std::optional<platform::ByteSet> body_sent;

  private:
    std::string raw_headers_;
    platform::ByteSet body_;
    std::size_t read_ = 0;
};

/// Puts a layer in place for its lifetime and the libcurl layer back after it.
class LayerInPlace {
  public:
    explicit LayerInPlace(platform::RequestLayer& layer);
    LayerInPlace(const LayerInPlace&) = delete;
    LayerInPlace& operator=(const LayerInPlace&) = delete;
    ~LayerInPlace();
};
