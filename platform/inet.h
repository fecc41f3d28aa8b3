// A WinINet-like request layer: the handles and calls of the request routine, as WinINet's.
//
// They sit behind an interface that a test can replace with a recording fake.
#pragma once

#include <cstdint>

namespace platform {

using InternetHandle = std::uintptr_t; ///< 0 is the null handle.

constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;

constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000;
constexpr std::uint32_t INTERNET_FLAG_NEED_FILE = 0x10;
constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x80000;
constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x200000;
constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x800000;
constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x4000;

constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;

class RequestLayer {
  public:
    virtual ~RequestLayer() = default;

    /// `proxy` and `proxy_bypass` may be null; an `agent` of null sends no User-Agent line.
    /// The agent ends at its first CR or LF, so that it can never carry another line.
    virtual InternetHandle InternetOpenA(const char* agent, std::uint32_t access_type,
                                         const char* proxy, const char* proxy_bypass,
                                         std::uint32_t flags) = 0;
    /// Null for an empty or null `server_name`.
    virtual InternetHandle InternetConnectA(InternetHandle internet, const char* server_name,
                                            int server_port, const char* user_name,
                                            const char* password, std::uint32_t service,
                                            std::uint32_t flags, std::uintptr_t context) = 0;
    virtual InternetHandle HttpOpenRequestA(InternetHandle connect, const char* verb,
                                            const char* object_name, const char* version,
                                            const char* referrer, const char* const* accept_types,
                                            std::uint32_t flags, std::uintptr_t context) = 0;
    /// Runs the whole transfer; false when it failed. `headers` (may be null) is cut into lines
    /// at CR LF, LF and a lone CR alike, empty lines dropped, and each line is sent as given,
    /// in its order. The body (may be null) is sent as given, except by a HEAD, which sends
    /// neither the body nor the header text's Content-Length and Content-Type lines (its
    /// answer has no body either way). Redirects are followed as WinINet does; a hop to
    /// another scheme, host or port carries none of the header text's Cookie, Authorization
    /// and Proxy-Authorization lines, nor do the hops after it.
    virtual bool HttpSendRequestA(InternetHandle request, const char* headers,
                                  std::uint32_t headers_length, const void* optional,
                                  std::uint32_t optional_length) = 0;
    /// Hands out the received body in pieces of at most `bytes_to_read`; *bytes_read is 0 at
    /// the end of the body and after a failure.
    virtual bool InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytes_to_read,
                                  std::uint32_t* bytes_read) = 0;
    /// With HTTP_QUERY_RAW_HEADERS_CRLF: the final response's status line and header lines,
    /// each ended by CR LF, then CR LF, then a zero byte. When that does not fit into
    /// *buffer_length bytes the buffer is left untouched, *buffer_length receives the size
    /// needed and the call gives false.
    virtual bool HttpQueryInfoA(InternetHandle request, std::uint32_t info_level, void* buffer,
                                std::uint32_t* buffer_length, std::uint32_t* index) = 0;
    virtual bool InternetCloseHandle(InternetHandle handle) = 0;
};

/// The layer in use: the libcurl layer unless a test has put another in its place.
RequestLayer& request_layer();
/// Puts `layer` in place of the libcurl layer; null puts the libcurl layer back.
void set_request_layer(RequestLayer* layer);

} // namespace platform
