// The loopback server's request parser on any bytes, fed as a connection brings them: each longer
// prefix is parsed with the progress of the parse before it, as the server does, and every answer
// equals a plain model that reads the whole prefix afresh. The model frames a request as HTTP/1.1
// does: the head up to the first empty line, then a chunked body when the first Transfer-Encoding
// line says "chunked", else as many bytes as the first Content-Length line says (a whole decimal
// number), else none; a head or a framed body past its limit is refused, and so is a size that is
// not a whole number.
#include "fuzz/fuzz_check.h"
#include "tests/support/request_parser.h"

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

constexpr std::size_t npos = std::string_view::npos;

ParsedRequest refused(int status) {
    ParsedRequest parsed;
    parsed.status = ParseStatus::refused;
    parsed.refusal = status;
    return parsed;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view without_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the first line called `name`.
std::optional<std::string_view> first_value(const std::vector<std::string>& lines,
                                            std::string_view name) {
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (colon != npos &&
            same_ignoring_case(without_blanks(std::string_view(line).substr(0, colon)), name)) {
            return without_blanks(std::string_view(line).substr(colon + 1));
        }
    }
    return std::nullopt;
}

int digit_value(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// `digits` as a number when each byte is a digit of `base` and the value fits in 64 bits.
std::optional<std::uint64_t> number(std::string_view digits, int base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    unsigned __int128 value = 0;
    for (const char c : digits) {
        const int digit = digit_value(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > std::numeric_limits<std::uint64_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint64_t>(value);
}

std::vector<std::string> lines_of(std::string_view head) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t at = head.find("\r\n"); at != npos; at = head.find("\r\n", begin)) {
        lines.emplace_back(head.substr(begin, at - begin));
        begin = at + 2;
    }
    lines.emplace_back(head.substr(begin));
    return lines;
}

ParsedRequest whole(std::string_view in, std::string_view head, std::string body,
                    std::size_t size) {
    ParsedRequest parsed;
    parsed.status = ParseStatus::complete;
    std::vector<std::string> lines = lines_of(head);
    parsed.request.request_line = lines.front();
    parsed.request.header_lines.assign(lines.begin() + 1, lines.end());
    parsed.request.body = std::move(body);
    parsed.request.raw = in.substr(0, size);
    parsed.size = size;
    return parsed;
}

ParsedRequest model_chunked(std::string_view in, std::string_view head, std::size_t body_start,
                            const RequestLimits& limits) {
    // The body as sent, its framing included, may take limits.body bytes from body_start.
    const auto fits = [&](std::size_t end) { return end - body_start <= limits.body; };
    std::string body;
    std::size_t at = body_start;
    while (true) {
        const std::size_t line_end = in.find("\r\n", at);
        if (line_end == npos) {
            return fits(in.size()) ? ParsedRequest{} : refused(413);
        }
        // The hex size ends at the first byte that is no hex digit (a chunk extension's ";").
        std::size_t digits = at;
        while (digits < line_end && digit_value(in[digits], 16) >= 0) {
            ++digits;
        }
        const std::optional<std::uint64_t> size = number(in.substr(at, digits - at), 16);
        if (!size) {
            return refused(400);
        }
        if (*size == 0) {
            const std::size_t trailer_end = in.find("\r\n\r\n", line_end);
            if (trailer_end == npos) {
                return fits(in.size()) ? ParsedRequest{} : refused(413);
            }
            return fits(trailer_end + 4) ? whole(in, head, body, trailer_end + 4) : refused(413);
        }
        const std::size_t data = line_end + 2;
        if (*size > limits.body || !fits(data + *size + 2)) {
            return refused(413);
        }
        if (in.size() < data + *size + 2) {
            return {};
        }
        body.append(in.substr(data, *size));
        at = data + *size + 2;
    }
}

ParsedRequest model_parse(std::string_view in, const RequestLimits& limits) {
    const std::size_t head_end = in.find("\r\n\r\n");
    if (head_end == npos) {
        return in.size() >= limits.head ? refused(431) : ParsedRequest{};
    }
    const std::size_t body_start = head_end + 4;
    if (body_start > limits.head) {
        return refused(431);
    }
    const std::string_view head = in.substr(0, head_end);
    const std::vector<std::string> lines = lines_of(head);
    const std::vector<std::string> header_lines(lines.begin() + 1, lines.end());
    const auto transfer = first_value(header_lines, "Transfer-Encoding");
    if (transfer && same_ignoring_case(*transfer, "chunked")) {
        return model_chunked(in, head, body_start, limits);
    }
    std::uint64_t length = 0;
    if (const auto length_text = first_value(header_lines, "Content-Length")) {
        const std::optional<std::uint64_t> value = number(*length_text, 10);
        if (!value) {
            return refused(400);
        }
        if (*value > limits.body) {
            return refused(413);
        }
        length = *value;
    }
    if (in.size() - body_start < length) {
        return {};
    }
    return whole(in, head, std::string(in.substr(body_start, length)), body_start + length);
}

void check_same(const ParsedRequest& parsed, const ParsedRequest& expected) {
    FUZZ_CHECK(parsed.status == expected.status);
    if (expected.status == ParseStatus::refused) {
        FUZZ_CHECK(parsed.refusal == expected.refusal);
    }
    if (expected.status == ParseStatus::complete) {
        FUZZ_CHECK(parsed.size == expected.size);
        FUZZ_CHECK(parsed.request.request_line == expected.request.request_line);
        FUZZ_CHECK(parsed.request.header_lines == expected.request.header_lines);
        FUZZ_CHECK(parsed.request.body == expected.request.body);
        FUZZ_CHECK(parsed.request.raw == expected.request.raw);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    RequestLimits limits;
    if (in.ConsumeBool()) {
        limits.head = in.ConsumeIntegralInRange<std::size_t>(0, 200);
        limits.body = in.ConsumeIntegralInRange<std::size_t>(0, 200);
    }
    std::vector<std::size_t> cuts;
    for (int i = in.ConsumeIntegralInRange(0, 6); i > 0; --i) {
        cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 400));
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    cuts.push_back(bytes.size());
    std::sort(cuts.begin(), cuts.end());

    // The bytes arrive in pieces; each call sees all that has come so far.
    ParseProgress progress;
    for (const std::size_t cut : cuts) {
        const std::string_view so_far =
            std::string_view(bytes).substr(0, std::min(cut, bytes.size()));
        const ParsedRequest parsed = parse_request(so_far, limits, progress);
        check_same(parsed, model_parse(so_far, limits));
        if (parsed.status != ParseStatus::incomplete) {
            break;
        }
    }
    return 0;
}
