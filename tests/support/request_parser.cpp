#include "tests/support/request_parser.h"

#include "platform/ascii.h"

#include <algorithm>
#include <charconv>
#include <system_error>

using namespace platform;

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view head_end = "\r\n\r\n";

ParsedRequest refused(int status) {
    ParsedRequest parsed;
    parsed.status = ParseStatus::refused;
    parsed.refusal = status;
    return parsed;
}

// Searches `in` for `mark` from `from`, going on where an earlier search of fewer bytes stopped
// (`resume`), and leaves in `resume` where the next search of more bytes must begin.
std::size_t find_resuming(std::string_view in, std::string_view mark, std::size_t from,
                          std::size_t& resume) {
    const std::size_t at = in.find(mark, std::max(from, resume));
    resume = at != npos ? at : std::max(from, in.size() - std::min(in.size(), mark.size() - 1));
    return at;
}

// The request line and header lines of a head (without its final empty line).
RecordedRequest head_lines(std::string_view head) {
    RecordedRequest request;
    std::size_t line_start = 0;
    bool first = true;
    while (line_start <= head.size()) {
        const std::size_t end = std::min(head.find(line_end, line_start), head.size());
        const std::string_view line = head.substr(line_start, end - line_start);
        if (first) {
            request.request_line = line;
            first = false;
        } else {
            request.header_lines.emplace_back(line);
        }
        line_start = end + line_end.size();
    }
    return request;
}

// A whole decimal or hexadecimal number, nullopt when `digits` is empty, holds another byte or
// does not fit.
std::optional<std::size_t> whole_number(std::string_view digits, int base) {
    std::size_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// One chunk of a chunked body: the size line at `at` and where the chunk's data begins.
struct Chunk {
    std::optional<std::size_t> size; ///< nullopt: the size is not a number
    std::size_t data = 0;
};

// The size line at `at`, whose line end is at `end`: the hex size ends at the first byte that is
// not a hex digit, a chunk extension's ";" among them.
Chunk chunk_at(std::string_view in, std::size_t at, std::size_t end) {
    const std::string_view line = in.substr(at, end - at);
    const std::size_t digits =
        std::min(line.find_first_not_of("0123456789abcdefABCDEF"), line.size());
    return {whole_number(line.substr(0, digits), 16), end + line_end.size()};
}

// The data of the chunks of a whole chunked body that begins at `at`.
std::string chunk_data(std::string_view in, std::size_t at) {
    std::string body;
    while (true) {
        const Chunk chunk = chunk_at(in, at, in.find(line_end, at));
        if (*chunk.size == 0) {
            return body;
        }
        body.append(in.substr(chunk.data, *chunk.size));
        at = chunk.data + *chunk.size + line_end.size();
    }
}

ParsedRequest complete(std::string_view in, const ParseProgress& progress, std::size_t end) {
    ParsedRequest parsed;
    parsed.status = ParseStatus::complete;
    parsed.request = head_lines(in.substr(0, progress.body_start - head_end.size()));
    parsed.request.body =
        progress.chunked ? chunk_data(in, progress.body_start)
                         : std::string(in.substr(progress.body_start, progress.content_length));
    parsed.request.raw = in.substr(0, end);
    parsed.size = end;
    return parsed;
}

// Reads the head once its end has come: how the body is sized, or why the request is refused.
std::optional<ParsedRequest> read_framing(std::string_view in, const RequestLimits& limits,
                                          ParseProgress& progress) {
    const RecordedRequest head = head_lines(in.substr(0, progress.body_start - head_end.size()));
    const auto transfer = head.header("Transfer-Encoding");
    if (transfer && equal_ignoring_ascii_case(*transfer, "chunked")) {
        progress.chunked = true;
        progress.next_chunk = progress.body_start;
        progress.resume = progress.body_start;
    } else if (const auto length = head.header("Content-Length")) {
        const std::optional<std::size_t> size = whole_number(*length, 10);
        if (!size) {
            return refused(400);
        }
        if (*size > limits.body) {
            return refused(413);
        }
        progress.content_length = *size;
    }
    return std::nullopt;
}

// Walks the chunks that have come since the last call.
ParsedRequest read_chunks(std::string_view in, const RequestLimits& limits,
                          ParseProgress& progress) {
    // The body may take at most limits.body bytes from body_start.
    const auto fits = [&](std::size_t bytes_from_chunk) {
        return bytes_from_chunk <= limits.body - (progress.next_chunk - progress.body_start);
    };
    while (!progress.last_chunk) {
        const std::size_t end = find_resuming(in, line_end, progress.next_chunk, progress.resume);
        if (end == npos) {
            return fits(in.size() - progress.next_chunk) ? ParsedRequest{} : refused(413);
        }
        const Chunk chunk = chunk_at(in, progress.next_chunk, end);
        if (!chunk.size) {
            return refused(400);
        }
        if (*chunk.size == 0) {
            progress.last_chunk = true;
            progress.resume = end;
            break;
        }
        const std::size_t framed = chunk.data - progress.next_chunk;
        if (*chunk.size > limits.body || !fits(framed + *chunk.size + line_end.size())) {
            return refused(413);
        }
        if (in.size() - chunk.data < *chunk.size + line_end.size()) {
            progress.resume = end;
            return {};
        }
        progress.next_chunk = chunk.data + *chunk.size + line_end.size();
        progress.resume = progress.next_chunk;
    }
    // The trailer ends at the first empty line; the zero-size line's own end may begin it.
    const std::size_t end = find_resuming(in, head_end, progress.resume, progress.resume);
    if (end == npos) {
        return fits(in.size() - progress.next_chunk) ? ParsedRequest{} : refused(413);
    }
    if (!fits(end + head_end.size() - progress.next_chunk)) {
        return refused(413);
    }
    return complete(in, progress, end + head_end.size());
}

} // namespace

std::optional<std::string_view> header_line_value(std::string_view line, std::string_view name) {
    const std::size_t colon = line.find(':');
    if (colon == npos || !equal_ignoring_ascii_case(trim_blanks(line.substr(0, colon)), name)) {
        return std::nullopt;
    }
    return trim_blanks(line.substr(colon + 1));
}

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
        if (auto value = header_line_value(line, name)) {
            values.emplace_back(*value);
        }
    }
    return values;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& line : header_lines) {
        if (auto value = header_line_value(line, name)) {
            return std::string(*value);
        }
    }
    return std::nullopt;
}

ParsedRequest parse_request(std::string_view in, const RequestLimits& limits,
                            ParseProgress& progress) {
    if (progress.body_start == 0) {
        const std::size_t end = find_resuming(in, head_end, 0, progress.resume);
        if (end == npos) {
            return in.size() >= limits.head ? refused(431) : ParsedRequest{};
        }
        if (end + head_end.size() > limits.head) {
            return refused(431);
        }
        progress.body_start = end + head_end.size();
        if (auto refusal = read_framing(in, limits, progress)) {
            return *refusal;
        }
    }
    if (progress.chunked) {
        return read_chunks(in, limits, progress);
    }
    if (in.size() - progress.body_start < progress.content_length) {
        return {};
    }
    return complete(in, progress, progress.body_start + progress.content_length);
}
