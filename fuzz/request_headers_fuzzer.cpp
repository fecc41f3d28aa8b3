// The request side of http_request, over a layer that keeps what it is passed: the agent, access
// type, proxy string, verb, flags, header text and body equal a plain model of the routine's steps
// (the agent of a User-Agent line, or the text after the block's first colon, ended at its first
// CR or LF; the default lines; the Cookie line, a list going out as its own line only when it
// begins with "Cookie:"). And whatever Set-Cookie lines a response holds, the merged list that the
// next request sends makes, cut as the layer cuts header text, exactly one line, named Cookie,
// unless the caller's own list held a line end.
#include "fuzz/answering_layer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/header_names.h"
#include "http/http_request.h"
#include "platform/curl_request_layer.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace platform;
using namespace http;

namespace {

// An empty agent or header text is expected at the layer as no value, so the model's empty text
// must compare equal to nullopt.
PassedText null_if_empty(const Text& text) {
    return text.empty() ? std::nullopt : PassedText(text);
}

// None is drawn as a case of its own because the routine then picks its default, which the model
// takes to be true.
std::optional<bool> consume_optional_bool(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return std::nullopt;
    case 1:
        return false;
    default:
        return true;
    }
}

bool holds_ignoring_case(std::string_view text, std::string_view wanted) {
    return model_find_text(text, wanted, 1, true) != -1;
}

// The presence test looks anywhere in the block, not just at line starts. The added CR LF closes a
// User-Agent line that ends the text.
Text model_agent(const Text& headers) {
    if (!holds_ignoring_case(headers, "User-Agent:")) {
        return Text(default_user_agent);
    }
    Text agent = model_trim_spaces(model_text_between(headers + "\r\n", "User-Agent:", "\r\n"));
    // An empty cut falls back to the whole block's first colon: "Accept: a\r\nUser-Agent:" leaves
    // "a\r\nUser-Agent:" after trimming, which the line-end cut below shortens to "a".
    if (agent.empty()) {
        const int colon = model_find_text(headers, ":", 1, false);
        agent = colon == -1 ? Text()
                            : model_trim_spaces(model_text_right(
                                  headers, static_cast<long long>(headers.size()) - colon));
    }
    // The cut above stops only at CR LF, so a lone CR or LF can still be inside. Cutting there may
    // bare a trailing space ("a \nb" gives "a "), hence the second trim.
    const std::size_t line_end = agent.find_first_of("\r\n");
    return line_end == Text::npos ? agent : model_trim_spaces(agent.substr(0, line_end));
}

struct Request {
    int method = 0;
    Text url;
    Text extra_headers;
    Text proxy;
    Text cookies;
    // Kept apart from an empty list: a given but empty list adds no Cookie line yet still sets
    // INTERNET_FLAG_NO_COOKIES, while false passes a null pointer.
    bool cookies_given = false;
    bool no_redirect = false;
    std::optional<bool> add_default_headers;
    std::optional<bool> normalize_headers;
    Text body_text;
    ByteSet body_bytes;
};

// Each test searches the text built so far, so the order counts: "X-Accept: 1" already holds
// "Accept:", and a URL containing "Accept-Language:" suppresses that default once the Referer line
// has been added.
Text model_header_text(const Request& request, const Text& normalized, int method) {
    Text headers = normalized;
    if (request.add_default_headers.value_or(true)) {
        // The first line goes in without a leading CR LF, and the next test then finds it and adds
        // no second one.
        if (headers.empty()) {
            headers = "Accept: */*";
        }
        if (!holds_ignoring_case(headers, "Accept:")) {
            headers += "\r\nAccept: */*";
        }
        if (!holds_ignoring_case(headers, "Referer:")) {
            headers += "\r\nReferer: " + request.url;
        }
        if (!holds_ignoring_case(headers, "Accept-Language:")) {
            headers += "\r\nAccept-Language: zh-cn";
        }
        if (method == 1 && !holds_ignoring_case(headers, "Content-Type:")) {
            headers += "\r\nContent-Type: application/x-www-form-urlencoded";
        }
    }
    // The prefix test is exact in letter case. Without other headers the text begins with the CR
    // LF: "a=1" gives "\r\nCookie: a=1".
    if (request.cookies_given && !request.cookies.empty()) {
        headers += request.cookies.starts_with("Cookie:") ? "\r\n" : "\r\nCookie: ";
        headers += request.cookies;
    }
    return headers;
}

void check_request(const Request& request, const std::string& raw_headers) {
    AnsweringLayer layer(raw_headers, {});
    const LayerInPlace in_place(layer);
    // The call gets pointers to these two and may write through them, so it works on copies and
    // the request stays as the model needs it.
    Text cookies = request.cookies;
    ByteSet body_bytes = request.body_bytes;
    http_request({.url = request.url,
                  .method = request.method,
                  .body_text = request.body_text,
                  .cookies = request.cookies_given ? &cookies : nullptr,
                  .extra_headers = request.extra_headers,
                  .no_redirect = request.no_redirect,
                  .body_bytes = &body_bytes,
                  .proxy = request.proxy,
                  .add_default_headers = request.add_default_headers,
                  .normalize_headers = request.normalize_headers});

    // A method outside 0 to 7 counts as 0, so both -2 and 9 are expected to send the first verb.
    const int method = request.method >= 0 && request.method <= 7 ? request.method : 0;
    const Text normalized = request.normalize_headers.value_or(true)
                                ? normalize_header_names(request.extra_headers)
                                : request.extra_headers;
    const bool secure = model_to_lower(model_text_left(request.url, 8)) == "https://";

    FUZZ_CHECK(layer.agent == null_if_empty(model_agent(normalized)));
    if (request.proxy.empty()) {
        FUZZ_CHECK(layer.access_type == INTERNET_OPEN_TYPE_DIRECT && !layer.proxy);
    } else {
        FUZZ_CHECK(layer.access_type == INTERNET_OPEN_TYPE_PROXY);
        FUZZ_CHECK(layer.proxy == (secure ? request.proxy : "http=" + request.proxy));
    }
    FUZZ_CHECK(layer.verb == std::string(http_method_names[static_cast<std::size_t>(method)]));
    std::uint32_t flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE |
                          (secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
    flags |= request.cookies_given ? INTERNET_FLAG_NO_COOKIES : 0;
    flags |= request.no_redirect ? INTERNET_FLAG_NO_AUTO_REDIRECT : 0;
    FUZZ_CHECK(layer.request_flags == flags);
    FUZZ_CHECK(layer.headers == null_if_empty(model_header_text(request, normalized, method)));

    // The caller's byte set wins over the text. When it is empty and the method is not 0, the
    // text's bytes are expected to be sent and also left in the caller's set; method 0 leaves the
    // set untouched.
    ByteSet expected_body = request.body_bytes;
    if (method != 0 && expected_body.empty()) {
        expected_body.assign(request.body_text.begin(), request.body_text.end());
    }
    FUZZ_CHECK(body_bytes == expected_body);
    // Nothing to send means no body at all, not an empty one.
    if (method == 0 || expected_body.empty()) {
        FUZZ_CHECK(!layer.body_sent);
    } else {
        FUZZ_CHECK(layer.body_sent == expected_body);
    }
}

// The list merged from any response, sent on by the next request, is one Cookie line.
void check_received_cookies_stay_in_their_line(const Text& own_cookies,
                                               const std::string& raw_headers) {
    // The first call stores the response's cookies in this list, and the inner scope ends its
    // layer's placement before the second layer goes in.
    Text cookies = own_cookies;
    {
        AnsweringLayer layer(raw_headers, {});
        const LayerInPlace in_place(layer);
        http_request({.url = "http://127.0.0.1/", .cookies = &cookies});
    }
    AnsweringLayer layer(raw_headers, {});
    const LayerInPlace in_place(layer);
    Text next = cookies;
    // Without the default lines the Cookie line is the only one the routine has to send, so any
    // further line must come from the list itself.
    http_request({.url = "http://127.0.0.1/", .cookies = &next, .add_default_headers = false});
    // A line end in the caller's own list can split the text by itself, so nothing is claimed
    // about the lines then; both calls have still run.
    if (own_cookies.find_first_of("\r\n") != Text::npos) {
        return;
    }
    // An empty merged list leaves no header text, so zero lines is as valid as one.
    const std::vector<HeaderLine> lines = split_header_text(layer.headers.value_or(""));
    FUZZ_CHECK(lines.size() <= 1);
    FUZZ_CHECK(lines.empty() || lines.front().name() == "Cookie");
}

} // namespace

// The order of the reads decides what each input byte means, so moving one changes what saved
// inputs test. The header text takes all that remains and has to come last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Request request;
    // The range goes two past each end of the valid 0 to 7 to reach the fallback.
    request.method = in.ConsumeIntegralInRange(-2, 9);
    request.cookies_given = in.ConsumeBool();
    request.no_redirect = in.ConsumeBool();
    request.add_default_headers = consume_optional_bool(in);
    request.normalize_headers = consume_optional_bool(in);
    request.url = consume_text(in, 48);
    request.proxy = consume_text(in, 24);
    request.cookies = consume_text(in, 48);
    request.body_text = consume_text(in, 16);
    const std::string body = in.ConsumeRandomLengthString(16);
    request.body_bytes.assign(body.begin(), body.end());
    const std::string raw_headers = in.ConsumeRandomLengthString(512);
    request.extra_headers = consume_rest_as_text(in);

    check_request(request, raw_headers);
    check_received_cookies_stay_in_their_line(request.cookies, raw_headers);
    return 0;
}
