// The request layer's reading of WinINet's proxy string, [<protocol>=][http://]<server>[:<port>]
// entries separated by spaces or ";": an "http=" entry serves plain-http requests only, an
// "https=" one secure requests, a bare one every scheme without an entry of its own; other
// protocols are left out, and of two entries for one scheme the later counts. Each route is the
// server with its port, 80 when none is written. The routes equal a plain model of that reading,
// and the two strings that the request routine passes ("http=" before the caller's proxy for a
// plain-http request, the proxy alone for a secure one) take the routes they should.
#include "fuzz/fuzz_check.h"
#include "platform/curl_request_layer.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The server as a proxy URL: "http://" dropped, the path cut off, and the port behind the host
// (behind the "]" of a bracketed address, else the last ":"), 80 when there is none or it is empty.
std::string model_route(std::string_view server) {
    if (server.size() >= 7 && same_ignoring_case(server.substr(0, 7), "http://")) {
        server.remove_prefix(7);
    }
    server = server.substr(0, server.find('/'));
    std::string_view host = server;
    std::string_view port;
    std::size_t colon = std::string_view::npos;
    if (!server.starts_with('[')) {
        colon = server.rfind(':');
    } else if (const std::size_t close = server.find(']'); close != std::string_view::npos) {
        colon = server.find(':', close);
    }
    if (colon != std::string_view::npos) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    return "http://" + std::string(host) + ":" + (port.empty() ? "80" : std::string(port));
}

std::vector<std::string_view> model_entries(std::string_view list) {
    std::vector<std::string_view> entries;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ' ' || list[i] == ';') {
            if (i > begin) {
                entries.push_back(list.substr(begin, i - begin));
            }
            begin = i + 1;
        }
    }
    return entries;
}

ProxyRoutes model_routes(std::string_view list) {
    std::string for_http;
    std::string for_https;
    std::string for_any;
    for (const std::string_view entry : model_entries(list)) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            for_any = model_route(entry);
        } else if (same_ignoring_case(entry.substr(0, equals), "http")) {
            for_http = model_route(entry.substr(equals + 1));
        } else if (same_ignoring_case(entry.substr(0, equals), "https")) {
            for_https = model_route(entry.substr(equals + 1));
        }
    }
    return {for_http.empty() ? for_any : for_http, for_https.empty() ? for_any : for_https};
}

void check(std::string_view list) {
    const ProxyRoutes routes = parse_proxy_list(list);
    const ProxyRoutes expected = model_routes(list);
    FUZZ_CHECK(routes.for_http == expected.for_http);
    FUZZ_CHECK(routes.for_https == expected.for_https);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string proxy = in.ConsumeRemainingBytesAsString();
    check(proxy);
    check("http=" + proxy);

    // A proxy as the routine's callers write it, host:port without separators or "=".
    if (!proxy.empty() && proxy.find_first_of(" ;=/") == std::string::npos &&
        !proxy.starts_with('[')) {
        const std::string route = model_route(proxy);
        const ProxyRoutes plain = parse_proxy_list("http=" + proxy);
        FUZZ_CHECK(plain.for_http == route && plain.for_https.empty());
        const ProxyRoutes secure = parse_proxy_list(proxy);
        FUZZ_CHECK(secure.for_http == route && secure.for_https == route);
    }
    return 0;
}
