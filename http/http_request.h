// The toolkit's one HTTP routine: a blocking request through the request layer.
#pragma once

#include "platform/types.h"

#include <array>
#include <optional>
#include <string_view>

namespace http {

using platform::ByteSet;
using platform::Text;

/// The request's parameters, in the routine's order, so that a call names only what it gives:
/// `http_request({.url = u, .method = method_post, .no_redirect = true})`. Out and in/out
/// parameters are the caller's variables, null when omitted.
struct RequestOptions {
    Text url;
    /// One of the `method_` numbers below; any other number counts as `method_get`.
    std::optional<int> method{};
    /// Sent by a method other than GET when `body_bytes` is empty.
    std::optional<Text> body_text{};
    /// Given, even empty: the layer's own cookie store is off and the received cookies are
    /// merged into it.
    Text* cookies = nullptr;
    /// Receives the values of the response's Set-Cookie lines, or the merged list.
    Text* received_cookies = nullptr;
    std::optional<Text> extra_headers{};
    /// Receives the raw response headers, or 5000 spaces when there are none.
    Text* response_headers = nullptr;
    std::optional<bool> no_redirect{};
    /// The body of a method other than GET; when empty it receives the bytes of `body_text`.
    ByteSet* body_bytes = nullptr;
    /// host:port; empty for direct access.
    std::optional<Text> proxy{};
    std::optional<bool> merge_received_cookies{}; ///< true when omitted
    std::optional<bool> add_default_headers{};    ///< true when omitted
    std::optional<bool> normalize_headers{};      ///< true when omitted
};

inline constexpr std::array<std::string_view, 8> http_method_names = {
    "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

/// The numbers of `RequestOptions::method`, each the index of its name in `http_method_names`.
inline constexpr int method_get = 0;
inline constexpr int method_post = 1;
inline constexpr int method_head = 2;
inline constexpr int method_put = 3;
inline constexpr int method_options = 4;
inline constexpr int method_delete = 5;
inline constexpr int method_trace = 6;
inline constexpr int method_connect = 7;

/// The agent when the headers hold no User-Agent line.
inline constexpr std::string_view default_user_agent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

/// Sends one request and returns the response body, whatever its status; empty also when the
/// request cannot be opened, connected or created, in which case no caller variable is written.
/// The agent, taken from a User-Agent line of the headers, ends at its first CR or LF. Every
/// method but GET hands its body to the layer, HEAD too, whose body the layer does not send.
/// A body cut short, or past the request layer's cap, gives the bytes that were read before.
ByteSet http_request(const RequestOptions& options);

/// The text after the first ":" of `header_text` to its end, trimmed; empty without a ":".
Text header_value(std::string_view header_text);

} // namespace http
