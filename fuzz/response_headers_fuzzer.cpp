// The response side of http_request, over a request layer that answers with any raw header block
// and body: the response headers are the block up to its first zero byte when it fits the
// 5000-byte buffer with its terminator, else 5000 spaces; the received cookies are the values
// of the block's Set-Cookie lines as a plain model cuts them, or their merge with the cookies
// sent; the body comes back whole.
#include "fuzz/answering_layer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/text_model.h"
#include "http/cookies.h"
#include "http/http_request.h"

#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>

using namespace platform;
using namespace http;

namespace {

constexpr std::size_t header_buffer_size = 5000;

Text model_response_headers(const std::string& raw) {
    if (raw.size() + 1 > header_buffer_size) {
        return Text(header_buffer_size, ' ');
    }
    return Text(raw.c_str());
}

// Each line, ended at a bare CR or LF inside it, that is named exactly "Set-Cookie" followed by
// ": " gives its value up to the first ";" behind the name, or, without a ";", the line less
// every "Set-Cookie:" in any letter case; the values trimmed, joined by "; ".
Text model_set_cookie_values(std::string_view response_headers) {
    Text values;
    for (Text line : model_split_text(response_headers, "\r\n")) {
        line = line.substr(0, line.find_first_of("\r\n"));
        if (model_text_left_of(line, ": ") != "Set-Cookie") {
            continue;
        }
        values += model_trim_spaces(
            model_find_text(line, ";", 1, false) != -1
                ? model_text_between(line, "Set-Cookie:", ";")
                : model_replace_text(line, "Set-Cookie:", "", std::nullopt, std::nullopt, false));
        values += "; ";
    }
    return model_text_left(values, static_cast<long long>(values.size()) - 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool cookies_given = in.ConsumeBool();
    const bool merge = in.ConsumeBool();
    // A long line at the end carries the block across the buffer's size.
    const std::size_t padding = in.ConsumeBool() ? in.ConsumeIntegralInRange(4900, 5100) : 0;
    Text cookies = in.ConsumeRandomLengthString(64);
    cookies.erase(std::remove(cookies.begin(), cookies.end(), '\0'), cookies.end());
    const ByteSet body = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 3000));
    std::string raw = in.ConsumeRemainingBytesAsString();
    if (padding > raw.size()) {
        raw += "X-Padding: " + std::string(padding - raw.size(), 'p') + "\r\n";
    }

    AnsweringLayer layer(raw, body);
    const LayerInPlace in_place(layer);
    Text sent = cookies;
    Text response_headers = "before";
    Text received_cookies = "before";
    const ByteSet answer = http_request({.url = "http://127.0.0.1/",
                                         .cookies = cookies_given ? &sent : nullptr,
                                         .received_cookies = &received_cookies,
                                         .response_headers = &response_headers,
                                         .merge_received_cookies = merge});

    FUZZ_CHECK(answer == body);
    FUZZ_CHECK(response_headers == model_response_headers(raw));
    Text expected_cookies = model_set_cookie_values(response_headers);
    if (cookies_given && merge) {
        Text merged_into = cookies;
        expected_cookies = merge_cookies(&merged_into, &expected_cookies);
        FUZZ_CHECK(sent == expected_cookies);
    } else {
        FUZZ_CHECK(sent == cookies);
    }
    FUZZ_CHECK(received_cookies == expected_cookies);
    return 0;
}
