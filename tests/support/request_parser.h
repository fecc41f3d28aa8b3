// Taking HTTP/1.1 requests off the front of a connection's bytes.
//
// As the loopback server reads them: a pure function of the bytes, with the sizes bounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One request as the server read it off the wire.
struct RecordedRequest {
    std::string request_line;              ///< "GET /x HTTP/1.1", without its line end
    std::vector<std::string> header_lines; ///< in arrival order, each without its line end
    std::string body;                      ///< per Content-Length, or the chunks joined
    std::string raw;                       ///< every byte of the request as it arrived
    int connection = 0;                    ///< 1-based number of the connection it came on

    std::string method() const;
    /// The request target: "/x", or the absolute URL a client sends to a proxy.
    std::string target() const;
    /// The values of every header line called `name` (ASCII case ignored), spaces trimmed.
    std::vector<std::string> header_values(std::string_view name) const;
    /// The value of the first header line called `name`; nullopt when there is none.
    std::optional<std::string> header(std::string_view name) const;
};

/// The value of a header line called `name` (ASCII case ignored), blanks trimmed; nullopt for a
/// line of another name.
std::optional<std::string_view> header_line_value(std::string_view line, std::string_view name);

/// The largest request taken; a larger one is refused before its bytes are waited for.
struct RequestLimits {
    std::size_t head = 64 * 1024;        ///< the request line and header lines, line ends included
    std::size_t body = 64 * 1024 * 1024; ///< the body as sent, chunk framing included
};

/// Where a parse of a request's first bytes stopped, so that a call on more of the same bytes goes
/// on from there instead of reading them again. It changes no result, only what is read: a fresh
/// one gives the same answer on the same bytes.
struct ParseProgress {
    std::size_t resume = 0; ///< where the search for the line end or head end now sought goes on
    std::size_t body_start = 0; ///< 0 until the head's end has come
    bool chunked = false;
    std::size_t content_length = 0;
    std::size_t next_chunk = 0; ///< chunked: where the size line of the next chunk begins
    bool last_chunk = false; ///< chunked: the zero-size chunk has come, the trailer's end not yet
};

enum class ParseStatus { incomplete, complete, refused };

struct ParsedRequest {
    ParseStatus status = ParseStatus::incomplete;
    RecordedRequest request; ///< complete: the request, `raw` holding its bytes
    std::size_t size = 0;    ///< complete: how many bytes of the input it took
    /// refused: the answer's status; 400 for a size that is not a number or does not fit in 64
    /// bits, 413 for a body over the limit, 431 for a head over it.
    int refusal = 0;
};

/// The request at the front of `in`: complete, refused, or incomplete while more bytes may make it
/// whole. The head ends at the first empty line; the body is sized by a Transfer-Encoding of
/// "chunked", else by Content-Length, else empty.
ParsedRequest parse_request(std::string_view in, const RequestLimits& limits,
                            ParseProgress& progress);

inline ParsedRequest parse_request(std::string_view in, const RequestLimits& limits = {}) {
    ParseProgress progress;
    return parse_request(in, limits, progress);
}
