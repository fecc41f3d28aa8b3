#include "tests/support/loopback_server.h"

#include "platform/ascii.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

/// The value of `line` when its name is `name`.
std::optional<std::string_view> line_value(std::string_view line, std::string_view name) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos ||
        !equal_ignoring_ascii_case(trim_blanks(line.substr(0, colon)), name)) {
        return std::nullopt;
    }
    return trim_blanks(line.substr(colon + 1));
}

std::string_view reason_phrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

/// Reads the body of a chunked request starting at `pos`; nullopt while it is incomplete.
/// On success `pos` points past the trailer's empty line.
std::optional<std::string> read_chunked(std::string_view in, std::size_t& pos) {
    std::string body;
    for (;;) {
        auto line_end = in.find("\r\n", pos);
        if (line_end == std::string_view::npos) {
            return std::nullopt;
        }
        // The hex size ends at the first other byte, a chunk extension's ";" among them.
        std::size_t size = 0;
        std::from_chars(in.data() + pos, in.data() + line_end, size, 16);
        pos = line_end + 2;
        if (size == 0) {
            auto end = in.find("\r\n\r\n", pos - 2);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            pos = end + 4;
            return body;
        }
        if (in.size() < pos + size + 2) {
            return std::nullopt;
        }
        body.append(in.substr(pos, size));
        pos += size + 2;
    }
}

/// Takes one whole request off the front of `in`; nullopt while it is incomplete.
std::optional<RecordedRequest> take_request(std::string& in) {
    auto head_end = in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        return std::nullopt;
    }
    RecordedRequest request;
    std::string_view head(in.data(), head_end);
    std::size_t line_start = 0;
    bool first = true;
    while (line_start <= head.size()) {
        auto line_end = std::min(head.find("\r\n", line_start), head.size());
        auto line = head.substr(line_start, line_end - line_start);
        if (first) {
            request.request_line = line;
            first = false;
        } else {
            request.header_lines.emplace_back(line);
        }
        line_start = line_end + 2;
    }
    std::size_t pos = head_end + 4;
    auto transfer = request.header("Transfer-Encoding");
    if (transfer && equal_ignoring_ascii_case(*transfer, "chunked")) {
        auto body = read_chunked(in, pos);
        if (!body) {
            return std::nullopt;
        }
        request.body = std::move(*body);
    } else if (auto length = request.header("Content-Length")) {
        std::size_t size = 0;
        std::from_chars(length->data(), length->data() + length->size(), size);
        if (in.size() < pos + size) {
            return std::nullopt;
        }
        request.body = in.substr(pos, size);
        pos += size;
    }
    request.raw = in.substr(0, pos);
    in.erase(0, pos);
    return request;
}

} // namespace

std::string RecordedRequest::method() const {
    return request_line.substr(0, request_line.find(' '));
}

std::string RecordedRequest::target() const {
    auto start = request_line.find(' ');
    if (start == std::string::npos) {
        return {};
    }
    auto end = request_line.find(' ', start + 1);
    return request_line.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

std::vector<std::string> RecordedRequest::header_values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& line : header_lines) {
        if (auto value = line_value(line, name)) {
            values.emplace_back(*value);
        }
    }
    return values;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& line : header_lines) {
        if (auto value = line_value(line, name)) {
            return std::string(*value);
        }
    }
    return std::nullopt;
}

std::string request_head(std::string_view request_line, const std::vector<std::string>& lines) {
    std::string head(request_line);
    head += "\r\n";
    for (const auto& line : lines) {
        head += line;
        head += "\r\n";
    }
    head += "\r\n";
    return head;
}

Reply Reply::http(int status, std::vector<std::string> header_lines, std::string body) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " ";
    bytes += reason_phrase(status);
    bytes += "\r\n";
    bool framed = false;
    for (const auto& line : header_lines) {
        framed =
            framed || line_value(line, "Content-Length") || line_value(line, "Transfer-Encoding");
        bytes += line;
        bytes += "\r\n";
    }
    if (!framed) {
        bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    bytes += "\r\n";
    bytes += body;
    return raw(std::move(bytes));
}

Reply Reply::raw(std::string bytes) {
    Reply reply;
    reply.pieces.push_back(std::move(bytes));
    return reply;
}

Reply Reply::silence() {
    return Reply{};
}

Reply Reply::slowly(std::string_view bytes, std::size_t piece_size,
                    std::chrono::milliseconds pause) {
    Reply reply;
    reply.pause = pause;
    for (std::size_t pos = 0; pos < bytes.size(); pos += piece_size) {
        reply.pieces.emplace_back(bytes.substr(pos, piece_size));
    }
    return reply;
}

struct LoopbackServer::Connection {
    int fd = -1;
    int number = 0;
    std::string in;
    std::deque<std::string> pieces; ///< the current reply's pieces not yet begun
    std::string out;                ///< the piece being written
    std::size_t out_pos = 0;        ///< how much of `out` has gone
    std::chrono::milliseconds pause{0};
    Clock::time_point next_piece_at;
    bool replying = false;
    bool close_after = false;

    bool waiting_for_pause() const { return out.empty() && !pieces.empty(); }
};

LoopbackServer::LoopbackServer(LoopbackServerOptions options) : address_(options.address) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options.port);
    if (inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + address_);
    }
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) {
        throw_errno("socket");
    }
    int on = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof addr;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 64) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        int error = errno;
        close(listen_fd_);
        throw std::system_error(error, std::generic_category(), "bind " + address_);
    }
    port_ = ntohs(addr.sin_port);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
        close(listen_fd_);
        throw_errno("eventfd");
    }
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackServer::~LoopbackServer() {
    thread_.request_stop();
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one); // nothing to do if it fails
    thread_.join();
    close(wake_fd_);
    close(listen_fd_);
}

void LoopbackServer::script(Reply reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reply));
}

void LoopbackServer::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::string LoopbackServer::host_port() const {
    return address_ + ":" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://" + host_port() + std::string(path);
}

bool LoopbackServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

RecordedRequest LoopbackServer::request(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return requests_.at(index);
}

Reply LoopbackServer::next_reply(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (!script_.empty()) {
            Reply reply = std::move(script_.front());
            script_.pop_front();
            return reply;
        }
        handler = handler_;
    }
    return handler ? handler(request) : Reply::http(404);
}

void LoopbackServer::record(const RecordedRequest& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    recorded_.notify_all();
}

int LoopbackServer::note_connection() {
    int number = 0;
    {
        std::lock_guard lock(mutex_);
        number = ++connections_;
    }
    accepted_.notify_all();
    return number;
}

std::size_t LoopbackServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return std::size_t(connections_);
}

bool LoopbackServer::wait_for_connections(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return accepted_.wait_for(lock, timeout, [&] { return std::size_t(connections_) >= count; });
}

void LoopbackServer::serve(std::stop_token stop) {
    std::vector<Connection> connections;

    // Answers every whole request waiting in the connection's input, one at a time.
    auto start_replies = [&](Connection& c) {
        while (!c.replying) {
            auto request = take_request(c.in);
            if (!request) {
                return;
            }
            request->connection = c.number;
            record(*request);
            Reply reply = next_reply(*request);
            c.pieces.assign(reply.pieces.begin(), reply.pieces.end());
            c.pause = reply.pause;
            c.close_after = reply.close_after;
            c.next_piece_at = Clock::now();
            c.replying = true;
        }
    };
    // False when the connection is done with.
    auto write_some = [&](Connection& c) {
        for (;;) {
            if (c.out.empty()) {
                if (c.pieces.empty()) {
                    if (!c.replying) {
                        return true;
                    }
                    if (c.close_after) {
                        return false;
                    }
                    // Silence: the reply held no pieces, so the request stays unanswered.
                    return true;
                }
                if (Clock::now() < c.next_piece_at) {
                    return true;
                }
                c.out = std::move(c.pieces.front());
                c.out_pos = 0;
                c.pieces.pop_front();
            }
            auto sent =
                send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos, MSG_NOSIGNAL);
            if (sent < 0) {
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            }
            c.out_pos += std::size_t(sent);
            if (c.out_pos < c.out.size()) {
                return true;
            }
            c.out.clear();
            c.next_piece_at = Clock::now() + c.pause;
            if (c.pieces.empty()) {
                if (c.close_after) {
                    return false;
                }
                c.replying = false;
                start_replies(c);
            }
        }
    };

    std::vector<char> buffer(64 * 1024);
    while (!stop.stop_requested()) {
        std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        int timeout = -1;
        auto now = Clock::now();
        for (const auto& c : connections) {
            fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
            if (c.waiting_for_pause()) {
                auto wait = std::chrono::ceil<std::chrono::milliseconds>(c.next_piece_at - now);
                int ms = int(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            for (int fd;
                 (fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                Connection& c = connections.emplace_back();
                c.fd = fd;
                c.number = note_connection();
            }
        }
        std::vector<bool> done(connections.size(), false);
        for (std::size_t i = 0; i + 2 < fds.size(); ++i) {
            Connection& c = connections[i];
            short events = fds[i + 2].revents;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                auto got = recv(c.fd, buffer.data(), buffer.size(), 0);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                    done[i] = true;
                    continue;
                }
                if (got > 0) {
                    c.in.append(buffer.data(), std::size_t(got));
                    start_replies(c);
                }
            }
            done[i] = !write_some(c);
        }
        for (std::size_t i = done.size(); i-- > 0;) {
            if (done[i]) {
                close(connections[i].fd);
                connections.erase(connections.begin() + std::ptrdiff_t(i));
            }
        }
    }
    for (const auto& c : connections) {
        close(c.fd);
    }
}
