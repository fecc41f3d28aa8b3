#include "http/http_request.h"

#include "http/code_page_conversion.h"
#include "http/cookies.h"
#include "http/header_names.h"
#include "http/text_cutting.h"
#include "http/url_parts.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/inet.h"
#include "platform/large_buffer.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace http {

namespace {

constexpr const char* http_version = "HTTP/1.1";
constexpr int read_piece = 1024;
constexpr std::size_t direct_read_size = 16 * read_piece;
constexpr std::size_t header_buffer_size = 5000;
constexpr std::string_view plain_http_proxy_prefix = "http=";

// Owns one handle of the request layer. The routine closes each handle itself, in the order
// the layer expects; the destructor only catches a handle that was left open.
class LayerHandle {
  public:
    LayerHandle(platform::RequestLayer& layer, platform::InternetHandle handle)
        : layer_(layer), handle_(handle) {}
    LayerHandle(const LayerHandle&) = delete;
    LayerHandle& operator=(const LayerHandle&) = delete;
    ~LayerHandle() { close(); }

    explicit operator bool() const { return handle_ != 0; }
    platform::InternetHandle get() const { return handle_; }

    void close() {
        if (handle_ != 0) {
            layer_.InternetCloseHandle(std::exchange(handle_, 0));
        }
    }

  private:
    platform::RequestLayer& layer_;
    platform::InternetHandle handle_;
};

// The layer takes an empty text as a null string.
const char* null_if_empty(const Text& text) {
    return text.empty() ? nullptr : text.c_str();
}

bool holds_ignoring_case(std::string_view text, std::string_view wanted) {
    return platform::find_text(text, wanted, 1, true) != -1;
}

Text agent_of(const Text& headers) {
    if (!holds_ignoring_case(headers, "User-Agent:")) {
        return Text(default_user_agent);
    }
    // The appended CR LF lets a User-Agent line at the end of the block be cut as well.
    Text agent = platform::trim_spaces(text_between(headers + "\r\n", "User-Agent:", "\r\n"));
    if (agent.empty()) {
        // The name in another letter case, or an empty value: everything after the block's
        // first colon is the agent then.
        agent = header_value(headers);
    }
    // The agent becomes one header line of its own, so it ends at its first line end; the
    // lines after it would otherwise ride along inside it.
    const std::size_t line_end = agent.find_first_of("\r\n");
    if (line_end != Text::npos) {
        agent = platform::trim_spaces(std::string_view(agent).substr(0, line_end));
    }
    return agent;
}

void add_default_lines(Text& headers, const Text& url, int method) {
    if (headers.empty()) {
        headers = "Accept: */*";
    }
    if (!holds_ignoring_case(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    if (!holds_ignoring_case(headers, "Referer:")) {
        headers += "\r\nReferer: ";
        headers += url;
    }
    if (!holds_ignoring_case(headers, "Accept-Language:")) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (method == method_post && !holds_ignoring_case(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
}

// A list that names its line goes out as that line. Only a list that begins with the name does:
// one that holds it further on, as a received value may, would start a line of any name.
void add_cookie_line(Text& headers, const Text& cookies) {
    headers += cookies.starts_with("Cookie:") ? "\r\n" : "\r\nCookie: ";
    headers += cookies;
}

// A plain-http request leaves https traffic to direct access; a secure one takes the proxy as
// given.
platform::InternetHandle open_internet(platform::RequestLayer& layer, const Text& agent,
                                       const Text& proxy, bool secure) {
    if (proxy.empty()) {
        return layer.InternetOpenA(null_if_empty(agent), platform::INTERNET_OPEN_TYPE_DIRECT,
                                   nullptr, nullptr, 0);
    }
    const Text proxy_server = secure ? proxy : Text(plain_http_proxy_prefix) + proxy;
    return layer.InternetOpenA(null_if_empty(agent), platform::INTERNET_OPEN_TYPE_PROXY,
                               proxy_server.c_str(), "", 0);
}

std::uint32_t request_flags(bool cookies_given, bool no_redirect, bool secure) {
    std::uint32_t flags =
        platform::bit_or({platform::INTERNET_FLAG_RELOAD, platform::INTERNET_FLAG_NEED_FILE});
    if (cookies_given) {
        flags = platform::bit_or({flags, platform::INTERNET_FLAG_NO_COOKIES});
    }
    if (no_redirect) {
        flags = platform::bit_or({flags, platform::INTERNET_FLAG_NO_AUTO_REDIRECT});
    }
    return platform::bit_or({flags, secure ? platform::INTERNET_FLAG_SECURE
                                           : platform::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS});
}

ByteSet read_body(platform::RequestLayer& layer, platform::InternetHandle request) {
    std::array<std::uint8_t, read_piece> piece;
    ByteSet body;
    std::uint32_t count;
    do {
        count = 0;
        const std::size_t end = body.size();
        if (end >= direct_read_size && body.capacity() - end >= read_piece) {
            // Each piece of a large body is read straight into the body's end.
            body.resize(end + read_piece);
            layer.InternetReadFile(request, body.data() + end, read_piece, &count);
            body.resize(end + std::min<std::size_t>(count, read_piece));
            continue;
        }
        // A small body goes through a piece on the stack, so that it is allocated at its size
        // rather than at a large body's; so does the piece after a full large one, which grows
        // only when more bytes come: a body that ends at its capacity is not copied again.
        layer.InternetReadFile(request, piece.data(), read_piece, &count);
        const auto taken = std::min<std::size_t>(count, read_piece);
        if (end >= direct_read_size && body.capacity() - end < taken) {
            // Doubling copies a large body a bounded number of times.
            platform::reserve_bytes(body, 2 * body.capacity());
        }
        body.insert(body.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
    } while (count != 0);
    return body;
}

Text raw_response_headers(platform::RequestLayer& layer, platform::InternetHandle request) {
    // On the stack, so that the text is allocated at the length of the headers, not the buffer's.
    std::array<char, header_buffer_size> buffer;
    buffer.fill(' ');
    std::uint32_t length = header_buffer_size;
    layer.HttpQueryInfoA(request, platform::HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length,
                         nullptr);
    const std::string_view filled(buffer.data(), buffer.size());
    return Text(filled.substr(0, filled.find('\0')));
}

Text set_cookie_values(std::string_view response_headers) {
    // No line can name the header when its name is nowhere in the block.
    if (response_headers.find("Set-Cookie") == std::string_view::npos) {
        return Text();
    }
    Text values;
    for (Text line : platform::split_text(response_headers, "\r\n")) {
        // A bare CR ends the line here, as the request's header text takes it: what follows it
        // would come back as a header line of the server's choosing in the next Cookie line.
        line.resize(std::min(line.size(), line.find_first_of("\r\n")));
        if (text_left_of(line, ": ") != "Set-Cookie") {
            continue;
        }
        // A ";" starts the cookie's attributes, which are left out.
        values += platform::find_text(line, ";") != -1
                      ? platform::trim_spaces(text_between(line, "Set-Cookie:", ";"))
                      : platform::trim_spaces(platform::replace_text(
                            line, "Set-Cookie:", "", std::nullopt, std::nullopt, false));
        values += "; ";
    }
    return platform::text_left(values, platform::text_byte_length(values) - 2);
}

} // namespace

ByteSet http_request(const RequestOptions& options) {
    const bool merge_received = options.merge_received_cookies.value_or(true);
    const bool add_defaults = options.add_default_headers.value_or(true);
    const bool normalize = options.normalize_headers.value_or(true);
    Text* const cookies = options.cookies;
    const Text& url = options.url;

    Text headers = options.extra_headers.value_or(Text());
    if (normalize) {
        headers = normalize_header_names(headers);
    }

    int method = options.method.value_or(method_get);
    if (method < 0 || method > method_connect) {
        method = method_get;
    }
    const Text verb(http_method_names[static_cast<std::size_t>(method)]);

    const bool secure = platform::starts_with_ignoring_ascii_case(url, "https://");
    const Text agent = agent_of(headers);

    platform::RequestLayer& layer = platform::request_layer();
    LayerHandle internet(layer,
                         open_internet(layer, agent, options.proxy.value_or(Text()), secure));
    if (!internet) {
        return {};
    }

    const UrlTarget target = url_target(url);
    LayerHandle connection(layer, layer.InternetConnectA(internet.get(), target.host.c_str(),
                                                         target.port, nullptr, nullptr,
                                                         platform::INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
        internet.close();
        return {};
    }

    const std::uint32_t flags =
        request_flags(cookies != nullptr, options.no_redirect.value_or(false), secure);
    LayerHandle request(layer,
                        layer.HttpOpenRequestA(connection.get(), verb.c_str(), target.path.c_str(),
                                               http_version, nullptr, nullptr, flags, 0));
    if (!request) {
        connection.close();
        internet.close();
        return {};
    }

    if (add_defaults) {
        add_default_lines(headers, url, method);
    }
    if (cookies != nullptr && !cookies->empty()) {
        add_cookie_line(headers, *cookies);
    }

    const auto headers_length = static_cast<std::uint32_t>(platform::text_byte_length(headers));
    if (method == method_get) {
        layer.HttpSendRequestA(request.get(), null_if_empty(headers), headers_length, nullptr, 0);
    } else {
        ByteSet own_body_bytes;
        ByteSet& body_bytes = options.body_bytes != nullptr ? *options.body_bytes : own_body_bytes;
        if (body_bytes.empty()) {
            body_bytes = platform::to_bytes(options.body_text.value_or(Text()));
        }
        const void* body_data = body_bytes.empty() ? nullptr : bytes_data_ptr(body_bytes);
        layer.HttpSendRequestA(request.get(), null_if_empty(headers), headers_length, body_data,
                               static_cast<std::uint32_t>(platform::bytes_length(body_bytes)));
    }

    ByteSet body = read_body(layer, request.get());

    Text own_response_headers;
    Text& response_headers =
        options.response_headers != nullptr ? *options.response_headers : own_response_headers;
    response_headers = raw_response_headers(layer, request.get());

    request.close();
    connection.close();
    internet.close();

    Text own_received_cookies;
    Text& received_cookies =
        options.received_cookies != nullptr ? *options.received_cookies : own_received_cookies;
    received_cookies = set_cookie_values(response_headers);

    if (merge_received && cookies != nullptr) {
        received_cookies = merge_cookies(cookies, &received_cookies);
    }
    return body;
}

Text header_value(std::string_view header_text) {
    const int colon = platform::find_text(header_text, ":");
    if (colon == -1) {
        return {};
    }
    return platform::trim_spaces(
        platform::text_right(header_text, platform::text_byte_length(header_text) - colon));
}

} // namespace http
