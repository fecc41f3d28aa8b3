/*
 * Serves scripted HTTP replies to many connections from one thread built around poll. Input is
 * gathered per connection until a whole request is parsed; the request is then recorded, a reply
 * is chosen, and its pieces are written as the socket and the pauses allow. Connections belong to
 * that thread alone and need no lock. The script, the handler, the recorded requests and the
 * counters are shared with the test's threads under one mutex, and an eventfd wakes the loop for
 * shutdown.
 */
#include "tests/support/loopback_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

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
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// How long the server waits before it accepts again when the process is out of descriptors.
constexpr std::chrono::milliseconds accept_retry{100};

// These errors last until something is freed, unlike an empty backlog, so the accept loop has to
// back off.
bool lacks_descriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

int milliseconds_until(Clock::time_point when, Clock::time_point now) {
    // Rounded up: with 0.3 ms left, poll waits 1 ms instead of returning at once again and again.
    // A time already past gives 0, since a negative timeout would make poll wait without end.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now);
    return int(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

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
    // Becomes true once a caller's line already says how the body ends. Otherwise the length is
    // added, because the connection stays open and the client could not tell where the body stops.
    bool framed = false;
    for (const auto& line : header_lines) {
        framed = framed || header_line_value(line, "Content-Length") ||
                 header_line_value(line, "Transfer-Encoding");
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

// An empty string still makes one piece, so the reply counts as finished and the next request is
// served, unlike silence.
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
    // 10 bytes with a piece_size of 4 give pieces of 4, 4 and 2. piece_size must be above zero, as
    // the loop advances by it. Empty `bytes` give no pieces, which is the same as silence.
    for (std::size_t pos = 0; pos < bytes.size(); pos += piece_size) {
        reply.pieces.emplace_back(bytes.substr(pos, piece_size));
    }
    return reply;
}

// Lives in a vector inside serve and is moved when that vector grows or shrinks, so it has no
// destructor that closes `fd`; serve does that.
struct LoopbackServer::Connection {
    int fd = -1;
    int number = 0;
    std::string in;
    std::size_t taken = 0; ///< bytes of `in` that whole requests have taken
    // What parse_request carries from one call to the next on the same unfinished request; reset
    // when that request is taken.
    ParseProgress progress;
    std::deque<std::string> pieces; ///< the current reply's pieces not yet begun
    std::string out;                ///< the piece being written
    std::size_t out_pos = 0;        ///< how much of `out` has gone
    std::chrono::milliseconds pause{0};
    Clock::time_point next_piece_at;
    Clock::time_point last_byte_at; ///< when a byte last came or went
    // Set from the start of a reply until its last piece has gone. A silent reply never clears it,
    // so later requests on that connection stay unanswered.
    bool replying = false;
    bool close_after = false;

    // Nothing is half written, so only the clock can let the next piece go, not the socket.
    bool waiting_for_pause() const { return out.empty() && !pieces.empty(); }
};

LoopbackServer::LoopbackServer(LoopbackServerOptions options) : options_(std::move(options)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options_.port);
    if (inet_pton(AF_INET, options_.address.c_str(), &addr.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + options_.address);
    }
    // Non-blocking, so that the accept loop can drain the backlog and stop when it is empty.
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) {
        throw_errno("socket");
    }
    int on = 1;
    // Lets a fixed port be bound again while connections of an earlier server are still in
    // TIME_WAIT.
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof addr;
    // getsockname writes the bound address back into addr, which is how port 0 turns into the port
    // the system picked.
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 64) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        close(listen_fd_);
        throw std::system_error(error, std::generic_category(), "bind " + options_.address);
    }
    port_ = ntohs(addr.sin_port);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
        close(listen_fd_);
        throw_errno("eventfd");
    }
    // Started last, because serve uses the descriptors and options at once.
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackServer::~LoopbackServer() {
    // The stop request must come before the write: the loop wakes, checks the stop token and
    // leaves. The descriptors are closed only after the join, as the thread polls them until then.
    // A handler that is still running delays the join until it returns.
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
    return options_.address + ":" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://" + host_port() + std::string(path);
}

bool LoopbackServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // With `record` off nothing is ever stored, so any count above zero waits out the whole
    // timeout.
    return recorded_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it while the server goes on adding requests.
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
        // Copied so that it can be called without the lock. A handler may then call script() or
        // requests() without a deadlock, and set_handler can replace it meanwhile.
        handler = handler_;
    }
    return handler ? handler(request) : Reply::http(404);
}

void LoopbackServer::record(const RecordedRequest& request) {
    if (!options_.record) {
        return;
    }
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
        // Numbers start at 1 and follow the order of acceptance; they are never reused after a
        // close.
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

void LoopbackServer::note_refused_accept() {
    {
        std::lock_guard lock(mutex_);
        ++refused_accepts_;
    }
    // Shares its condition variable with note_connection. Waiters may be waiting for either
    // counter, so all are woken and each checks its own.
    accepted_.notify_all();
}

std::size_t LoopbackServer::refused_accepts() const {
    std::lock_guard lock(mutex_);
    return refused_accepts_;
}

bool LoopbackServer::wait_for_refused_accepts(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return accepted_.wait_for(lock, timeout, [&] { return refused_accepts_ >= count; });
}

void LoopbackServer::serve(std::stop_token stop) {
    std::vector<Connection> connections;
    const RequestLimits& limits = options_.limits;
    // The most that one request can take: input past it waits in the socket until it is needed.
    const std::size_t input_limit = limits.head + limits.body;

    auto begin_reply = [](Connection& c, Reply reply) {
        c.pieces.assign(std::make_move_iterator(reply.pieces.begin()),
                        std::make_move_iterator(reply.pieces.end()));
        c.pause = reply.pause;
        c.close_after = reply.close_after;
        // The first piece is due at once; the pause applies only between pieces. Nothing is sent
        // here, as write_some does that.
        c.next_piece_at = Clock::now();
        c.replying = true;
    };
    // Answers every whole request waiting in the connection's input, one at a time.
    auto start_replies = [&](Connection& c) {
        // begin_reply sets `replying`, so one call starts at most one reply. Pipelined requests
        // stay in `in` until write_some has finished the current reply and calls this again.
        while (!c.replying) {
            ParsedRequest parsed =
                parse_request(std::string_view(c.in).substr(c.taken), limits, c.progress);
            if (parsed.status == ParseStatus::incomplete) {
                return;
            }
            if (parsed.status == ParseStatus::refused) {
                // The end of a refused request is unknown, so nothing after it can be read as a
                // new request and the connection has to close.
                Reply refusal = Reply::http(parsed.refusal, {"Connection: close"});
                refusal.close_after = true;
                begin_reply(c, std::move(refusal));
                return;
            }
            c.taken += parsed.size;
            c.progress = {};
            // Dropped only when it is the larger part, so that pipelined requests are not each
            // followed by a move of all the input after them.
            if (c.taken > c.in.size() / 2) {
                c.in.erase(0, c.taken);
                c.taken = 0;
            }
            parsed.request.connection = c.number;
            // Recorded before the reply is begun, so a client that has its answer can rely on
            // finding the request in requests().
            record(parsed.request);
            // The handler runs inside this call, so a slow one holds up every connection.
            begin_reply(c, next_reply(parsed.request));
        }
    };
    // False when the connection is done with.
    auto write_some = [&](Connection& c) {
        // Goes on through pieces, and through further replies, until the socket is full, a pause
        // is running or nothing is left to send.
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
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would end the process.
            auto sent =
                send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos, MSG_NOSIGNAL);
            if (sent < 0) {
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            }
            c.out_pos += std::size_t(sent);
            c.last_byte_at = Clock::now();
            // The socket took only part of the piece; the rest goes out when poll reports room.
            if (c.out_pos < c.out.size()) {
                return true;
            }
            c.out.clear();
            c.next_piece_at = Clock::now() + c.pause;
            if (c.pieces.empty()) {
                if (c.close_after) {
                    return false;
                }
                // Cleared before start_replies, which does nothing while it is set. The call is
                // needed because a pipelined request has already been read, so poll would not
                // report it again.
                c.replying = false;
                start_replies(c);
            }
        }
    };

    std::vector<char> buffer(64 * 1024);
    Clock::time_point accept_again_at{};
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        const bool accepting = now >= accept_again_at;
        // Slot 0 is the wake descriptor, slot 1 the listening socket, and connection i sits in
        // slot i + 2.
        std::vector<pollfd> fds{{wake_fd_, POLLIN, 0},
                                {listen_fd_, short(accepting ? POLLIN : 0), 0}};
        int timeout = -1;
        // Keeps the earliest deadline. -1, which is no timeout, is left only when there are no
        // connections and accepting is not held back.
        const auto wake_at = [&](Clock::time_point when) {
            const int ms = milliseconds_until(when, now);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (!accepting) {
            wake_at(accept_again_at);
        }
        for (const auto& c : connections) {
            const bool room = c.in.size() - c.taken < input_limit;
            // Write readiness is asked for only while a piece is part written, since an idle
            // socket is nearly always writable and poll would return at once.
            fds.push_back({c.fd, short((room ? POLLIN : 0) | (c.out.empty() ? 0 : POLLOUT)), 0});
            if (c.waiting_for_pause()) {
                wake_at(c.next_piece_at);
            }
            // Applies to silent replies and long pauses as well: if no byte moves for
            // idle_timeout, the connection is closed.
            wake_at(c.last_byte_at + options_.idle_timeout);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    // The connection waits in the backlog; asking again at once would spin.
                    if (lacks_descriptors(errno)) {
                        accept_again_at = Clock::now() + accept_retry;
                        note_refused_accept();
                    }
                    break;
                }
                Connection& c = connections.emplace_back();
                c.fd = fd;
                c.number = note_connection();
                c.last_byte_at = Clock::now();
            }
        }
        // Connections accepted just now are at the end and have no poll slot yet. The loop below
        // stops at the last slot, so they stay marked false and are polled in the next round.
        std::vector<bool> done(connections.size(), false);
        for (std::size_t i = 0; i + 2 < fds.size(); ++i) {
            Connection& c = connections[i];
            const pollfd& polled = fds[i + 2];
            if (polled.revents & (POLLIN | POLLHUP | POLLERR)) {
                // A peer that has gone while its input waits unread is done with as well.
                if (!(polled.events & POLLIN)) {
                    done[i] = true;
                    continue;
                }
                auto got = recv(c.fd, buffer.data(), buffer.size(), 0);
                // 0 means the peer has finished sending; the connection is dropped then, even with
                // a reply under way. EAGAIN and EINTR only mean that nothing was read this time.
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                    done[i] = true;
                    continue;
                }
                if (got > 0) {
                    c.in.append(buffer.data(), std::size_t(got));
                    c.last_byte_at = Clock::now();
                    start_replies(c);
                }
            }
            // Tried for each remaining connection whatever poll reported, because a pause may have
            // run out or a reply may just have begun.
            done[i] = !write_some(c) || Clock::now() - c.last_byte_at >= options_.idle_timeout;
        }
        // From the back, so that an erase does not shift the entries still to be checked against
        // `done`.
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
