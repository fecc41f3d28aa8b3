#include "platform/curl_request_layer.h"

#include "platform/ascii.h"
#include "platform/types.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <curl/curl.h>
#include <initializer_list>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t default_http_port = 80;
constexpr std::uint16_t default_https_port = 443;
constexpr std::uint16_t default_proxy_port = 80;
constexpr std::uint32_t length_from_terminator = 0xFFFFFFFF;
// WinINet never sends a loopback request to a proxy.
constexpr const char* loopback_hosts = "localhost,127.0.0.0/8,::1";

void init_curl_once() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised; // a failed init shows later as failing transfers
}

bool has_line(const std::vector<HeaderLine>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const HeaderLine& line) {
        return equal_ignoring_ascii_case(line.name(), name);
    });
}

std::string proxy_url(std::string_view server) {
    if (starts_with_ignoring_ascii_case(server, "http://")) {
        server.remove_prefix(7);
    }
    server = server.substr(0, server.find('/'));
    auto host_end = server.starts_with('[') ? server.find(']') : server.rfind(':');
    auto colon =
        host_end == std::string_view::npos ? std::string_view::npos : server.find(':', host_end);
    std::string url = "http://" + std::string(server.substr(0, colon));
    if (colon == std::string_view::npos || colon + 1 == server.size()) {
        url += ":" + std::to_string(default_proxy_port);
    } else {
        url += server.substr(colon);
    }
    return url;
}

/// Spaces and control bytes cannot stand in a URL that curl takes.
std::string escape_object_name(std::string_view object) {
    std::string escaped = object.starts_with('/') ? "" : "/";
    for (char c : object) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            constexpr char hex[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

/// The process-wide cookie store, as WinINet keeps one per process.
class CookieShare {
  public:
    CookieShare() : share_(curl_share_init()) {
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~CookieShare() { curl_share_cleanup(share_); }
    CookieShare(const CookieShare&) = delete;
    CookieShare& operator=(const CookieShare&) = delete;

    CURLSH* get() const { return share_; }

  private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieShare*>(self)->mutexes_[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieShare*>(self)->mutexes_[data].unlock();
    }

    CURLSH* share_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

CURLSH* cookie_share() {
    static CookieShare share;
    return share.get();
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

void append(HeaderList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (grown) {
        list.release();
        list.reset(grown);
    }
}

/// The lines for curl: the caller's in order (a line without value written "Name;", which curl
/// sends as "Name:"), then "Name:" entries that take out curl's own lines; curl writes its
/// Content-Type and Expect lines only for a request that sends a body.
HeaderList curl_header_list(const std::vector<HeaderLine>& lines, bool sends_body) {
    HeaderList list;
    for (const auto& line : lines) {
        if (line.text.find(':') == std::string::npos) {
            continue;
        }
        append(list,
               line.has_value() ? line.text.c_str() : (std::string(line.name()) + ";").c_str());
    }
    if (!has_line(lines, "Accept")) {
        append(list, "Accept:");
    }
    if (!sends_body) {
        return list;
    }
    for (std::string_view own : {"Content-Type:", "Expect:"}) {
        if (!has_line(lines, own.substr(0, own.size() - 1))) {
            append(list, own.data());
        }
    }
    return list;
}

/// What one request/response exchange gathers through curl's callbacks.
struct Exchange {
    ResponseHead head;
    /// Bytes handed to the callbacks, which show activity where the sockets cannot tell.
    std::uint64_t delivered = 0;
    bool connected = false;
    /// Body bytes that arrived and are not yet read; the reads drain it before the transfer
    /// goes on, so it holds at most what one turn of the transfer brings.
    ByteSet unread;
    std::size_t read_position = 0;
    /// The body's bytes so far, the unread ones included.
    std::size_t body_size = 0;
    std::size_t max_body_size = 0;
    bool body_too_large = false;
};

/// The head of a final answer (not 1xx) has ended.
bool head_complete(const Exchange& exchange) {
    return exchange.head.complete && exchange.head.status >= 200;
}

// curl's callbacks run inside its C frames, which an exception must not cross: each one ends
// the transfer instead (a count other than the one given, or the abort code).
size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
    try {
        auto& exchange = *static_cast<Exchange*>(user);
        exchange.delivered += size * count;
        take_header_line(exchange.head, std::string_view(data, size * count));
        return size * count;
    } catch (...) {
        return 0;
    }
}

/// Keeps the body up to the layer's cap; a byte past it ends the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
    try {
        auto& exchange = *static_cast<Exchange*>(user);
        const std::size_t length = size * count;
        exchange.delivered += length;
        const std::size_t room = exchange.max_body_size - exchange.body_size;
        const std::size_t kept = std::min(length, room);
        if (exchange.read_position == exchange.unread.size()) {
            exchange.unread.clear();
            exchange.read_position = 0;
        }
        exchange.unread.insert(exchange.unread.end(), data, data + kept);
        exchange.body_size += kept;
        if (kept < length) {
            exchange.body_too_large = true;
            return 0;
        }
        return length;
    } catch (...) {
        return 0;
    }
}

int on_connected(void* user, char*, char*, int, int) noexcept {
    static_cast<Exchange*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using Multi = std::unique_ptr<CURLM, MultiCleanup>;

/// Bytes the kernel has received on `socket`; nullopt when it cannot tell.
std::optional<std::uint64_t> bytes_received(curl_socket_t socket) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
        return std::nullopt;
    }
    return info.tcpi_bytes_received;
}

/// The sockets curl has open for the exchange, so that its silence is counted in bytes: every
/// byte counts, of a head line not yet ended and of TLS records too, where curl's own counts
/// move only with whole header lines and body pieces.
struct Sockets {
    std::vector<curl_socket_t> open;

    /// The bytes received on them all.
    std::uint64_t received() const {
        std::uint64_t total = 0;
        for (curl_socket_t socket : open) {
            total += bytes_received(socket).value_or(0);
        }
        return total;
    }
};

int on_socket_opened(void* user, curl_socket_t socket, curlsocktype purpose) noexcept {
    try {
        if (purpose == CURLSOCKTYPE_IPCXN) {
            static_cast<Sockets*>(user)->open.push_back(socket);
        }
        return CURL_SOCKOPT_OK;
    } catch (...) {
        return CURL_SOCKOPT_ERROR;
    }
}

int on_socket_closed(void* user, curl_socket_t socket) noexcept {
    std::erase(static_cast<Sockets*>(user)->open, socket);
    return close(socket);
}

/// One hop of a request, as the layer follows redirects itself.
struct Hop {
    std::string url;
    bool secure = false;
    std::string verb;
    std::vector<HeaderLine> lines;
    std::string_view body;
};

struct Settings {
    std::string agent;
    ProxyRoutes proxy;
    std::uint32_t flags = 0;
    CurlLimits limits;
};

/// One exchange on its own multi handle, driven by the send until its head has come and then
/// by the reads, so that the body is kept once, by the reader.
class Transfer {
  public:
    Transfer(Easy easy, Multi multi, HeaderList headers, const CurlLimits& limits)
        : easy_(std::move(easy)), multi_(std::move(multi)), headers_(std::move(headers)),
          silence_limit_(limits.receive_timeout), last_activity_(Clock::now()) {
        exchange.max_body_size = limits.max_body_size;
    }
    ~Transfer() {
        if (added_) {
            curl_multi_remove_handle(multi_.get(), easy_.get());
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return easy_.get(); }
    curl_slist* headers() const { return headers_.get(); }
    bool start() {
        added_ = curl_multi_add_handle(multi_.get(), easy_.get()) == CURLM_OK;
        finished_ = !added_;
        return added_;
    }

    /// Runs the transfer until `ready` holds or the transfer has ended.
    template <typename Ready>
    void run_until(Ready ready) {
        while (!finished_ && !ready()) {
            int running = 0;
            if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
                end(CURLE_FAILED_INIT);
                return;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    end(message->data.result);
                }
            }
            if (finished_ || ready()) {
                return;
            }
            const auto now = Clock::now();
            note_activity(now);
            if (exchange.connected && now - last_activity_ >= silence_limit_) {
                end(CURLE_OPERATION_TIMEDOUT);
                return;
            }
            // curl wakes sooner for its own timers, the connect time-out among them.
            const auto until_silence = std::chrono::duration_cast<std::chrono::milliseconds>(
                last_activity_ + silence_limit_ - now);
            curl_multi_poll(multi_.get(), nullptr, 0,
                            int(std::clamp<long long>(until_silence.count() + 1, 1, 1000)),
                            nullptr);
        }
    }

    bool finished() const { return finished_; }
    CURLcode result() const { return result_; }

    Exchange exchange;
    Sockets sockets;

  private:
    void end(CURLcode result) {
        finished_ = true;
        result_ = result;
        if (added_) {
            curl_multi_remove_handle(multi_.get(), easy_.get());
            added_ = false;
        }
    }

    void note_activity(Clock::time_point now) {
        const std::uint64_t received = sockets.received() + exchange.delivered;
        curl_off_t uploaded = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded);
        if (received != received_ || uploaded != uploaded_) {
            last_activity_ = now;
        }
        received_ = received;
        uploaded_ = uploaded;
    }

    Easy easy_;
    Multi multi_;
    HeaderList headers_;
    bool added_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    std::chrono::milliseconds silence_limit_;
    Clock::time_point last_activity_;
    std::uint64_t received_ = 0;
    curl_off_t uploaded_ = 0;
};

/// Starts one exchange and runs it until its head has come; null when no response head
/// arrived. As in curl, a close of the connection ends a head that has its status line.
std::unique_ptr<Transfer> start_hop(const Hop& hop, const Settings& settings) {
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi) {
        return nullptr;
    }
    const bool sends_body = !hop.body.empty() || hop.verb == "POST" || hop.verb == "PUT";
    HeaderList headers = curl_header_list(hop.lines, sends_body);
    CURL* handle = easy.get();
    auto transfer = std::make_unique<Transfer>(std::move(easy), std::move(multi),
                                               std::move(headers), settings.limits);
    const std::string& proxy = hop.secure ? settings.proxy.for_https : settings.proxy.for_http;

    curl_easy_setopt(handle, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, transfer->headers());
    if (!settings.agent.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.agent.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    // Without a proxy every host goes direct; curl would still match each one against the list.
    if (!proxy.empty()) {
        curl_easy_setopt(handle, CURLOPT_NOPROXY, loopback_hosts);
    }
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!(settings.flags & INTERNET_FLAG_NO_COOKIES)) {
        curl_easy_setopt(handle, CURLOPT_SHARE, cookie_share());
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     long(settings.limits.connect_timeout.count()));

    if (hop.verb == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (sends_body) {
        // A copy: the caller's body need not outlive the send, while the upload may.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hop.body.size()));
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, hop.body.empty() ? "" : hop.body.data());
    }
    if (hop.verb != "GET" && hop.verb != "POST" && hop.verb != "HEAD") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, hop.verb.c_str());
    }

    Exchange* exchange = &transfer->exchange;
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, exchange);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &on_connected);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, exchange);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &on_socket_opened);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &transfer->sockets);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &on_socket_closed);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &transfer->sockets);

    if (!transfer->start()) {
        return nullptr;
    }
    transfer->run_until([exchange] { return head_complete(*exchange); });
    const bool answered =
        (transfer->finished() && transfer->result() == CURLE_OK) || head_complete(*exchange);
    return answered ? std::move(transfer) : nullptr;
}

/// Leaves out the lines of the given names, matched as header names are, ignoring case.
void drop_lines(std::vector<HeaderLine>& lines, std::initializer_list<std::string_view> names) {
    std::erase_if(lines, [names](const HeaderLine& line) {
        return std::any_of(names.begin(), names.end(), [&line](std::string_view name) {
            return equal_ignoring_ascii_case(line.name(), name);
        });
    });
}

/// Leaves out the lines that describe a body, for a hop that sends none: a Content-Length
/// line would keep the server waiting for bytes that never come.
void drop_body_lines(std::vector<HeaderLine>& lines) {
    drop_lines(lines, {"Content-Length", "Content-Type"});
}

struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using ParsedUrl = std::unique_ptr<CURLU, UrlCleanup>;

/// `url` taken apart by curl; null when curl cannot take it.
ParsedUrl parse_url(const std::string& url) {
    ParsedUrl parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    return parsed;
}
struct PartCleanup {
    void operator()(char* part) const { curl_free(part); }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
    char* part = nullptr;
    const CURLUcode result = curl_url_get(url, which, &part, flags);
    const std::unique_ptr<char, PartCleanup> owned(part);
    if (result != CURLUE_OK || !part) {
        return std::nullopt;
    }
    return std::string(part);
}

struct Origin {
    std::string scheme;
    std::string host;
    std::string port; ///< filled in from the scheme when the URL names none
};

std::optional<Origin> origin_of(const std::string& url) {
    const ParsedUrl parsed = parse_url(url);
    if (!parsed) {
        return std::nullopt;
    }
    auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    auto host = url_part(parsed.get(), CURLUPART_HOST);
    auto port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) {
        return std::nullopt;
    }
    return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

/// A URL that curl cannot take apart counts as another origin.
bool same_origin(const std::string& from, const std::string& to) {
    const auto a = origin_of(from);
    const auto b = origin_of(to);
    return a && b && equal_ignoring_ascii_case(a->scheme, b->scheme) &&
           equal_ignoring_ascii_case(a->host, b->host) && a->port == b->port;
}

/// The server name of the connect call is a host name, nothing more. curl reads the URL made
/// from it as URL syntax: a name with a user before "@" would be sent that user's credentials,
/// and a "?", "#" or "/" in it would push the port out of the authority and reach another port.
/// Such a name is no host that can be reached.
bool names_only_host_and_port(const std::string& url, int port) {
    const ParsedUrl parsed = parse_url(url);
    if (!parsed) {
        return false;
    }
    return !url_part(parsed.get(), CURLUPART_USER) && !url_part(parsed.get(), CURLUPART_PASSWORD) &&
           url_part(parsed.get(), CURLUPART_PORT) == std::to_string(port);
}

/// The caller's credentials are meant for the origin they were written for: a hop to another
/// one carries none of them, as browsers and curl's own redirect following do.
void drop_credential_lines(std::vector<HeaderLine>& lines) {
    drop_lines(lines, {"Cookie", "Authorization", "Proxy-Authorization"});
}

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// The final exchange of a request, its head received; null when the send fails. A redirect
/// that is followed is left before its body.
std::unique_ptr<Transfer> run_request(Hop hop, const Settings& settings) {
    for (int hops = 0;; ++hops) {
        // A fresh handle per hop: a reset handle keeps the cookie-file list of the hop before.
        auto transfer = start_hop(hop, settings);
        if (!transfer) {
            return nullptr;
        }
        const Exchange& exchange = transfer->exchange;
        const char* location = nullptr;
        curl_easy_getinfo(transfer->easy(), CURLINFO_REDIRECT_URL, &location);
        if (!is_redirect(exchange.head.status) || !location ||
            (settings.flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
            return transfer;
        }
        if (hops == settings.limits.max_redirects) {
            return nullptr;
        }
        std::string_view next(location);
        bool next_secure = starts_with_ignoring_ascii_case(next, "https://");
        if (!next_secure && !starts_with_ignoring_ascii_case(next, "http://")) {
            return nullptr;
        }
        if (hop.secure && !next_secure) {
            return nullptr;
        }
        if (!hop.secure && next_secure &&
            !(settings.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS)) {
            return nullptr;
        }
        bool to_get =
            (exchange.head.status == 303 && hop.verb != "HEAD") ||
            ((exchange.head.status == 301 || exchange.head.status == 302) && hop.verb == "POST");
        if (to_get) {
            hop.verb = "GET";
            hop.body = {};
            drop_body_lines(hop.lines);
        }
        if (!same_origin(hop.url, location)) {
            drop_credential_lines(hop.lines);
        }
        hop.url = location;
        hop.secure = next_secure;
    }
}

} // namespace

std::vector<HeaderLine> split_header_text(std::string_view text) {
    std::vector<HeaderLine> lines;
    while (!text.empty()) {
        const auto end = std::min(text.find_first_of("\r\n"), text.size());
        if (end > 0) {
            lines.push_back({std::string(text.substr(0, end))});
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string agent_line(const char* agent) {
    if (!agent) {
        return {};
    }
    const std::string_view text(agent);
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

ProxyRoutes parse_proxy_list(std::string_view list) {
    ProxyRoutes routes;
    std::string any;
    while (!list.empty()) {
        auto end = list.find_first_of(" ;");
        auto entry = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (entry.empty()) {
            continue;
        }
        auto equals = entry.find('=');
        if (equals == std::string_view::npos) {
            any = proxy_url(entry);
        } else if (equal_ignoring_ascii_case(entry.substr(0, equals), "http")) {
            routes.for_http = proxy_url(entry.substr(equals + 1));
        } else if (equal_ignoring_ascii_case(entry.substr(0, equals), "https")) {
            routes.for_https = proxy_url(entry.substr(equals + 1));
        }
    }
    if (routes.for_http.empty()) {
        routes.for_http = any;
    }
    if (routes.for_https.empty()) {
        routes.for_https = any;
    }
    return routes;
}

void take_header_line(ResponseHead& head, std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    // Each response (1xx and redirects included) starts again at its status line.
    if (line.starts_with("HTTP/")) {
        head.block.clear();
        head.complete = false;
        auto code = line.find(' ');
        // atoi on a copy: the line need not be followed by a byte that ends the number.
        head.status = code == std::string_view::npos
                          ? 0
                          : std::atoi(std::string(line.substr(code + 1)).c_str());
    } else if (head.complete) {
        return; // trailers after a chunked body
    } else if (line.empty()) {
        head.complete = true;
        return;
    }
    head.block.append(line);
    head.block += "\r\n";
}

struct CurlRequestLayer::Handle {
    enum class Kind { internet, connect, request };

    Kind kind = Kind::internet;
    InternetHandle parent = 0;
    Settings settings;
    std::string host;
    int port = 0;
    std::string verb;
    std::string object;

    bool sent = false;
    std::unique_ptr<Transfer> transfer; ///< the answer's, until its body has been read
    bool body_too_large = false;
    std::string raw_headers;
};

CurlRequestLayer::CurlRequestLayer(CurlLimits limits) : limits_(limits) {
    init_curl_once();
}

CurlRequestLayer::~CurlRequestLayer() = default;

std::shared_ptr<CurlRequestLayer::Handle> CurlRequestLayer::find(InternetHandle handle) const {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(handle);
    return found == handles_.end() ? nullptr : found->second;
}

InternetHandle CurlRequestLayer::add(std::shared_ptr<Handle> handle) {
    std::lock_guard lock(mutex_);
    InternetHandle id = next_handle_++;
    handles_.emplace(id, std::move(handle));
    return id;
}

std::size_t CurlRequestLayer::open_handle_count() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

InternetHandle CurlRequestLayer::InternetOpenA(const char* agent, std::uint32_t access_type,
                                               const char* proxy, const char*, std::uint32_t) {
    auto handle = std::make_shared<Handle>();
    handle->settings.agent = agent_line(agent);
    handle->settings.limits = limits_;
    if (access_type == INTERNET_OPEN_TYPE_PROXY && proxy) {
        handle->settings.proxy = parse_proxy_list(proxy);
    }
    return add(std::move(handle));
}

InternetHandle CurlRequestLayer::InternetConnectA(InternetHandle internet, const char* server_name,
                                                  int server_port, const char*, const char*,
                                                  std::uint32_t service, std::uint32_t,
                                                  std::uintptr_t) {
    auto parent = find(internet);
    if (!parent || parent->kind != Handle::Kind::internet || !server_name || !*server_name ||
        service != INTERNET_SERVICE_HTTP || server_port < 0 || server_port > 65535) {
        return 0;
    }
    auto handle = std::make_shared<Handle>();
    handle->kind = Handle::Kind::connect;
    handle->parent = internet;
    handle->settings = parent->settings;
    handle->host = server_name;
    handle->port = server_port;
    return add(std::move(handle));
}

InternetHandle CurlRequestLayer::HttpOpenRequestA(InternetHandle connect, const char* verb,
                                                  const char* object_name, const char*, const char*,
                                                  const char* const*, std::uint32_t flags,
                                                  std::uintptr_t) {
    auto parent = find(connect);
    if (!parent || parent->kind != Handle::Kind::connect) {
        return 0;
    }
    auto handle = std::make_shared<Handle>();
    handle->kind = Handle::Kind::request;
    handle->parent = connect;
    handle->settings = parent->settings;
    handle->settings.flags = flags;
    handle->host = parent->host;
    handle->port = parent->port;
    handle->verb = verb && *verb ? verb : "GET";
    handle->object = object_name ? object_name : "";
    return add(std::move(handle));
}

bool CurlRequestLayer::HttpSendRequestA(InternetHandle request, const char* headers,
                                        std::uint32_t headers_length, const void* optional,
                                        std::uint32_t optional_length) {
    auto handle = find(request);
    if (!handle || handle->kind != Handle::Kind::request) {
        return false;
    }
    handle->sent = false;
    handle->transfer.reset();
    handle->body_too_large = false;
    handle->raw_headers.clear();

    Hop hop;
    hop.secure = (handle->settings.flags & INTERNET_FLAG_SECURE) != 0;
    int port = handle->port != 0 ? handle->port
               : hop.secure      ? default_https_port
                                 : default_http_port;
    bool bare_ipv6 = handle->host.find(':') != std::string::npos && !handle->host.starts_with('[');
    hop.url = std::string(hop.secure ? "https://" : "http://") + (bare_ipv6 ? "[" : "") +
              handle->host + (bare_ipv6 ? "]" : "") + ":" + std::to_string(port) +
              escape_object_name(handle->object);
    if (!names_only_host_and_port(hop.url, port)) {
        return false;
    }
    hop.verb = handle->verb;
    if (headers) {
        auto length = headers_length == length_from_terminator ? std::strlen(headers)
                                                               : std::size_t(headers_length);
        hop.lines = split_header_text(std::string_view(headers, length));
    }
    // A HEAD goes out without a body or the lines of one: curl sends a body only under a
    // custom verb, and would then wait for an answer body that a HEAD answer never has.
    if (hop.verb == "HEAD") {
        drop_body_lines(hop.lines);
    } else if (optional && optional_length > 0) {
        hop.body = std::string_view(static_cast<const char*>(optional), optional_length);
    }

    auto transfer = run_request(std::move(hop), handle->settings);
    if (!transfer) {
        return false;
    }
    handle->sent = true;
    handle->raw_headers = transfer->exchange.head.block + "\r\n";
    handle->transfer = std::move(transfer);
    return true;
}

bool CurlRequestLayer::InternetReadFile(InternetHandle file, void* buffer,
                                        std::uint32_t bytes_to_read, std::uint32_t* bytes_read) {
    if (bytes_read) {
        *bytes_read = 0;
    }
    auto handle = find(file);
    if (!handle || !handle->sent || !bytes_read || (!buffer && bytes_to_read > 0)) {
        return false;
    }
    if (!handle->transfer) {
        return !handle->body_too_large;
    }
    Transfer& transfer = *handle->transfer;
    Exchange& exchange = transfer.exchange;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t count = 0;
    // As WinINet's, the read fills the whole buffer unless the body ends first.
    while (count < bytes_to_read) {
        const std::size_t available = exchange.unread.size() - exchange.read_position;
        if (available == 0) {
            if (transfer.finished()) {
                break;
            }
            transfer.run_until([&] { return exchange.read_position < exchange.unread.size(); });
            continue;
        }
        const std::size_t taken = std::min<std::size_t>(bytes_to_read - count, available);
        std::memcpy(out + count, exchange.unread.data() + exchange.read_position, taken);
        exchange.read_position += taken;
        count += taken;
    }
    *bytes_read = std::uint32_t(count);
    if (count > 0 || !transfer.finished()) {
        return true;
    }
    // A body past the cap ends as a failed read once the bytes up to the cap are handed out.
    const bool too_large = exchange.body_too_large;
    handle->transfer.reset();
    handle->body_too_large = too_large;
    return !too_large;
}

bool CurlRequestLayer::HttpQueryInfoA(InternetHandle request, std::uint32_t info_level,
                                      void* buffer, std::uint32_t* buffer_length, std::uint32_t*) {
    auto handle = find(request);
    if (!handle || !handle->sent || info_level != HTTP_QUERY_RAW_HEADERS_CRLF || !buffer_length) {
        return false;
    }
    const std::string& raw = handle->raw_headers;
    if (!buffer || *buffer_length < raw.size() + 1) {
        *buffer_length = std::uint32_t(raw.size() + 1);
        return false;
    }
    std::memcpy(buffer, raw.c_str(), raw.size() + 1);
    *buffer_length = std::uint32_t(raw.size());
    return true;
}

bool CurlRequestLayer::InternetCloseHandle(InternetHandle handle) {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return false;
    }
    // Children have larger ids than their parents, so one pass finds every descendant.
    std::vector<InternetHandle> closing{handle};
    for (auto it = std::next(found); it != handles_.end(); ++it) {
        if (std::find(closing.begin(), closing.end(), it->second->parent) != closing.end()) {
            closing.push_back(it->first);
        }
    }
    for (auto id : closing) {
        handles_.erase(id);
    }
    return true;
}

namespace {

std::atomic<RequestLayer*> replacement_layer{nullptr};

} // namespace

RequestLayer& request_layer() {
    if (RequestLayer* layer = replacement_layer.load()) {
        return *layer;
    }
    static CurlRequestLayer layer;
    return layer;
}

void set_request_layer(RequestLayer* layer) {
    replacement_layer.store(layer);
}

} // namespace platform
