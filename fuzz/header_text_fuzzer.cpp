// The request layer's reading of a caller's header text and agent: the text is cut into lines at
// CR LF, LF and a lone CR alike, empty lines dropped, so that no line handed to libcurl holds a
// line end; the agent ends at its first CR or LF. Both equal a plain model that walks the bytes.
#include "fuzz/fuzz_check.h"
#include "platform/curl_request_layer.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

std::vector<std::string> model_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (!is_line_end(c)) {
            line += c;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        line.clear();
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string model_agent(const std::string& agent) {
    std::string line;
    for (const char c : std::string(agent.c_str())) {
        if (is_line_end(c)) {
            break;
        }
        line += c;
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string agent = in.ConsumeRandomLengthString(256);
    const std::string text = in.ConsumeRemainingBytesAsString();

    std::vector<std::string> lines;
    for (const HeaderLine& line : split_header_text(text)) {
        FUZZ_CHECK(!line.text.empty() && line.text.find_first_of("\r\n") == std::string::npos);
        lines.push_back(line.text);
    }
    FUZZ_CHECK(lines == model_lines(text));

    FUZZ_CHECK(agent_line(agent.c_str()) == model_agent(agent));
    FUZZ_CHECK(agent_line(nullptr).empty());
    return 0;
}
