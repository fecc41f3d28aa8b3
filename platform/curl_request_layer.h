// The request layer on libcurl: WinINet's handles and calls, the body read as it arrives.
#pragma once

#include "platform/ascii.h"
#include "platform/inet.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// WinINet's defaults, and a body cap of the layer's own; a test may shorten them.
struct CurlLimits {
    std::chrono::milliseconds connect_timeout = std::chrono::seconds(60);
    /// How long the server may stay silent, not one byte arriving, once the connection stands.
    std::chrono::milliseconds receive_timeout = std::chrono::seconds(30);
    int max_redirects = 10;
    /// The most body bytes a request hands out: the reads give the bytes up to it, then fail
    /// with a count of 0, as for a body cut short at that point.
    std::size_t max_body_size = std::size_t{256} << 20;
};

/// The send returns once the final answer's head has come; the reads take the body from the
/// connection as it arrives. The referrer, accept types, version (always HTTP/1.1), user name
/// and proxy bypass list of the calls are not used; the RELOAD and NEED_FILE flags change nothing,
/// as the layer keeps no cache. As in WinINet, a redirect from https to plain http, one from http
/// to https without INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, and one hop beyond `max_redirects` fail
/// the send. A 301 or 302 of a POST, and a 303 of any verb but HEAD, turn the next hop into a GET
/// without the body and its Content-Length and Content-Type lines. libcurl takes no response head
/// line over 100 kB and no head over 300 kB in all: such an answer fails the send, its body lost.
/// A server name that a URL would read as more than a host (a user before "@", or a "?", "#" or
/// "/") names no host: the send fails, as for a name that does not resolve.
class CurlRequestLayer : public RequestLayer {
  public:
    explicit CurlRequestLayer(CurlLimits limits = {});
    ~CurlRequestLayer() override;

    InternetHandle InternetOpenA(const char* agent, std::uint32_t access_type, const char* proxy,
                                 const char* proxy_bypass, std::uint32_t flags) override;
    InternetHandle InternetConnectA(InternetHandle internet, const char* server_name,
                                    int server_port, const char* user_name, const char* password,
                                    std::uint32_t service, std::uint32_t flags,
                                    std::uintptr_t context) override;
    InternetHandle HttpOpenRequestA(InternetHandle connect, const char* verb,
                                    const char* object_name, const char* version,
                                    const char* referrer, const char* const* accept_types,
                                    std::uint32_t flags, std::uintptr_t context) override;
    bool HttpSendRequestA(InternetHandle request, const char* headers, std::uint32_t headers_length,
                          const void* optional, std::uint32_t optional_length) override;
    bool InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytes_to_read,
                          std::uint32_t* bytes_read) override;
    bool HttpQueryInfoA(InternetHandle request, std::uint32_t info_level, void* buffer,
                        std::uint32_t* buffer_length, std::uint32_t* index) override;
    /// Closing a handle closes the handles opened beneath it too.
    bool InternetCloseHandle(InternetHandle handle) override;

    /// Handles opened and not yet closed.
    std::size_t open_handle_count() const;

    struct Handle;

  private:
    std::shared_ptr<Handle> find(InternetHandle handle) const;
    InternetHandle add(std::shared_ptr<Handle> handle);

    CurlLimits limits_;
    mutable std::mutex mutex_;
    std::map<InternetHandle, std::shared_ptr<Handle>> handles_;
    InternetHandle next_handle_ = 1;
};

// The layer's pure text work, apart from the transfer so that it can be checked alone.

/// A header line as the caller wrote it, with its name and whether it has a value.
struct HeaderLine {
    std::string text;
    std::string_view name() const {
        return trim_blanks(std::string_view(text).substr(0, text.find(':')));
    }
    bool has_value() const {
        auto colon = text.find(':');
        return colon != std::string::npos &&
               !trim_blanks(std::string_view(text).substr(colon + 1)).empty();
    }
};

/// The caller's header text as the lines sent: cut at CR LF, LF and a lone CR alike, so that
/// no line holds a line end; empty lines are dropped.
std::vector<HeaderLine> split_header_text(std::string_view text);

/// The agent as one header line: up to its first CR or LF; empty for null.
std::string agent_line(const char* agent);

/// Proxy URLs for curl by the scheme they serve; empty means direct.
struct ProxyRoutes {
    std::string for_http;
    std::string for_https;
};

/// WinINet's proxy list: "http=host:port" serves plain http only, "https=host:port" https,
/// a bare "host:port" every scheme not named; entries are separated by spaces or ";". Each
/// route carries its port, 80 when none is written.
ProxyRoutes parse_proxy_list(std::string_view list);

/// The head of one response as libcurl hands it over.
struct ResponseHead {
    std::string block; ///< the status and header lines, each ended by CR LF
    int status = 0;
    bool complete = false; ///< the empty line after the header lines has come
};

/// Takes one line of a response head, its line end included, as libcurl's header callback
/// gets it: a status line starts the block again (1xx answers come before the final one),
/// an empty line completes it, and the lines after that (a chunked body's trailers) are
/// left out.
void take_header_line(ResponseHead& head, std::string_view line);

} // namespace platform
