// A recording stand-in for the request layer.
//
// It keeps every call's arguments and answers from a script, so that tests see exactly what the
// request routine hands the layer.
#pragma once

#include "platform/inet.h"
#include "platform/types.h"
#include "tests/support/seam_swap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A string argument as passed: nullopt for a null pointer.
using PassedString = std::optional<std::string>;

struct RecordedOpen {
    PassedString agent;
    std::uint32_t access_type;
    PassedString proxy;
    PassedString proxy_bypass;
    std::uint32_t flags;
};

struct RecordedConnect {
    platform::InternetHandle internet;
    PassedString host;
    int port;
    PassedString user_name;
    PassedString password;
    std::uint32_t service;
    std::uint32_t flags;
    std::uintptr_t context;
};

struct RecordedOpenRequest {
    platform::InternetHandle connect;
    PassedString verb;
    PassedString object_name;
    PassedString version;
    PassedString referrer;
    bool accept_types_null;
    std::uint32_t flags;
    std::uintptr_t context;
};

struct RecordedSend {
    platform::InternetHandle request;
    /// The header bytes as far as the length passed; nullopt for a null pointer.
    PassedString headers;
    std::uint32_t headers_length;
    /// The body bytes; nullopt for a null pointer.
    std::optional<platform::ByteSet> body;
    std::uint32_t body_length;
};

struct RecordedRead {
    platform::InternetHandle request;
    std::uint32_t bytes_to_read;
    std::uint32_t bytes_read;
};

struct RecordedQuery {
    platform::InternetHandle request;
    std::uint32_t info_level;
    std::uint32_t buffer_length;
    bool index_null;
};

/// What the fake answers with.
struct LayerScript {
    bool fail_open = false;
    bool fail_connect = false;
    bool fail_open_request = false;
    /// The transfer fails: no body and no headers to hand out.
    bool fail_send = false;
    platform::ByteSet body;
    /// The raw headers handed out by the query, without the terminating zero byte.
    std::string raw_headers = "HTTP/1.1 200 OK\r\n\r\n";
    /// Hands the body out in pieces of at most this size, as a network may.
    std::uint32_t largest_piece = UINT32_MAX;
};

/// Puts itself in place of the current layer for its lifetime.
class RecordingLayer final : public platform::RequestLayer {
  public:
    static constexpr platform::InternetHandle internet_handle = 0x11;
    static constexpr platform::InternetHandle connect_handle = 0x22;
    static constexpr platform::InternetHandle request_handle = 0x33;

    RecordingLayer() = default;

    LayerScript script;

    std::vector<RecordedOpen> opens;
    std::vector<RecordedConnect> connects;
    std::vector<RecordedOpenRequest> open_requests;
    std::vector<RecordedSend> sends;
    std::vector<RecordedRead> reads;
    std::vector<RecordedQuery> queries;
    /// The handles closed, in the order of closing.
    std::vector<platform::InternetHandle> closes;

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
    bool sent_ = false;
    std::size_t read_at_ = 0;
    RequestLayerSwap swap_{*this};
};
