// The request layer's raw header block, built from a response head as libcurl hands it over, one
// line at a time with its line end: the block holds the lines from the last status line up to the
// empty line after it, each ended by CR LF whether the server ended it by CR LF or a bare LF;
// lines after that empty line (a chunked body's trailers) are left out. It equals a plain model
// that looks at the whole head at once.
#include "fuzz/fuzz_check.h"
#include "platform/curl_request_layer.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The head cut after each LF, as libcurl calls its header callback; a last piece without LF too.
std::vector<std::string> pieces_of(std::string_view head) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\n') {
            pieces.emplace_back(head.substr(begin, i + 1 - begin));
            begin = i + 1;
        }
    }
    if (begin < head.size()) {
        pieces.emplace_back(head.substr(begin));
    }
    return pieces;
}

// A piece without its LF and then without a CR before it.
std::string line_of(std::string piece) {
    if (!piece.empty() && piece.back() == '\n') {
        piece.pop_back();
    }
    if (!piece.empty() && piece.back() == '\r') {
        piece.pop_back();
    }
    return piece;
}

bool is_status_line(const std::string& line) {
    return line.substr(0, 5) == "HTTP/";
}

struct ModelHead {
    std::string block;
    bool complete = false;
    std::optional<int> status; ///< none where the status text is not one to nine digits
};

ModelHead model_head(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) {
        lines.push_back(line_of(piece));
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_status_line(lines[i])) {
            first = i;
        }
    }
    ModelHead head;
    const bool has_status_line = first < lines.size() && is_status_line(lines[first]);
    head.status = 0;
    if (has_status_line) {
        const std::string& status_line = lines[first];
        const std::size_t space = status_line.find(' ');
        head.status = space == std::string::npos ? std::optional<int>(0) : std::nullopt;
        if (space != std::string::npos) {
            const std::string text = status_line.substr(space + 1);
            std::size_t digits = 0;
            while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
                ++digits;
            }
            if (digits >= 1 && digits <= 9) {
                head.status = std::stoi(text.substr(0, digits));
            }
        }
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            head.complete = true;
            break;
        }
        head.block += lines[i] + "\r\n";
    }
    return head;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> pieces =
        pieces_of(std::string_view(reinterpret_cast<const char*>(data), size));
    ResponseHead head;
    for (const std::string& piece : pieces) {
        // Each piece in a buffer of its own size, so that a read past its end is caught.
        const std::vector<char> exact(piece.begin(), piece.end());
        take_header_line(head, std::string_view(exact.data(), exact.size()));
    }
    const ModelHead expected = model_head(pieces);
    FUZZ_CHECK(head.block == expected.block);
    FUZZ_CHECK(head.complete == expected.complete);
    if (expected.status) {
        FUZZ_CHECK(head.status == *expected.status);
    }
    return 0;
}
