// A scripted HTTP server on a loopback address.
//
// It records every request's bytes and answers each one with scripted bytes, so that tests can
// check exactly what went over the wire.
#pragma once

#include "tests/support/request_parser.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

/// The bytes of a request head: `request_line` and each of `lines` ended by CR LF, then CR LF.
std::string request_head(std::string_view request_line, const std::vector<std::string>& lines);

/// One scripted answer. `pieces` are written one after another, with `pause` between two
/// pieces; no pieces at all is a server that stays silent on that connection. After the last
/// piece the connection closes when `close_after` is set, else it waits for the next request.
struct Reply {
    std::vector<std::string> pieces{};
    std::chrono::milliseconds pause{0};
    bool close_after = false;

    /// A whole HTTP/1.1 answer; a Content-Length line is added unless `header_lines` hold a
    /// Content-Length or Transfer-Encoding line.
    static Reply http(int status, std::vector<std::string> header_lines = {},
                      std::string body = {});
    /// `bytes` exactly as given, HTTP or not.
    static Reply raw(std::string bytes);
    /// Writes nothing and keeps the connection open.
    static Reply silence();
    /// `bytes` cut into pieces of `piece_size` bytes with `pause` between them.
    static Reply slowly(std::string_view bytes, std::size_t piece_size,
                        std::chrono::milliseconds pause);
};

struct LoopbackServerOptions {
    std::string address = "127.0.0.1"; ///< any loopback address, such as 127.0.0.2
    std::uint16_t port = 0;            ///< 0 picks a free port
    /// A request past these is answered with a 4xx and its connection closed.
    RequestLimits limits{};
    /// Keeps every request for `requests()` and `wait_for_requests`; a long-running service that
    /// only answers turns it off.
    bool record = true;
    /// A connection on which no byte has come or gone for this long is closed.
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
};

/// Listens on its own thread from construction to destruction. Each request is answered by
/// the oldest scripted reply not yet used, else by the handler, else by an empty 404. The
/// handler runs on the server's thread. When the process runs out of descriptors, the server
/// waits a moment before it accepts again.
class LoopbackServer {
  public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    /// Throws std::system_error when the address cannot be bound.
    explicit LoopbackServer(LoopbackServerOptions options = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void script(Reply reply);
    void set_handler(Handler handler);

    const std::string& address() const { return options_.address; }
    std::uint16_t port() const { return port_; }
    /// "127.0.0.1:PORT"
    std::string host_port() const;
    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string url(std::string_view path = "/") const;

    /// True once `count` requests have been recorded; false when `timeout` passes first.
    bool wait_for_requests(std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<RecordedRequest> requests() const;
    /// The request of 0-based `index`; throws std::out_of_range when it has not come.
    RecordedRequest request(std::size_t index) const;
    /// Connections accepted so far, whether or not a request came on them.
    std::size_t connection_count() const;
    bool wait_for_connections(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));
    /// Accepts that failed for want of a descriptor so far.
    std::size_t refused_accepts() const;
    bool wait_for_refused_accepts(std::size_t count,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20));

  private:
    struct Connection;

    void serve(std::stop_token stop);
    Reply next_reply(const RecordedRequest& request);
    void record(const RecordedRequest& request);
    int note_connection();
    void note_refused_accept();

    LoopbackServerOptions options_;
    std::uint16_t port_ = 0;
    int listen_fd_ = -1;
    int wake_fd_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable recorded_;
    std::condition_variable accepted_;
    int connections_ = 0;
    std::size_t refused_accepts_ = 0;
    std::vector<RecordedRequest> requests_;
    std::deque<Reply> script_;
    Handler handler_;

    std::jthread thread_;
};
