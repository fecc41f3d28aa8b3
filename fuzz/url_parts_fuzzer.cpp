// url_host, url_port and url_path on any text equal a plain model built on the text models, for
// both of the host's procedures: the scheme cut and main domain of the plain one, and the label
// count of `domain_levels`, which removes the schemes anywhere, cuts at the first "/" and keeps
// the labels behind the dot found by stepping back from dot to dot.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/url_parts.h"
#include "platform/text.h"

using namespace platform;
using namespace http;

namespace {

Text plain_host(Text s, bool main_domain_only) {
    if (s.empty() || s.back() != '/') {
        s += '/';
    }
    if (s.substr(0, 8) == "https://") {
        s = model_text_between(s, "https://", "/");
    } else {
        if (model_find_text(s, "http://", 1, false) == -1) {
            s = "http://" + s;
        }
        s = model_text_between(s, "http://", "/");
    }
    if (main_domain_only) {
        const TextArray pieces = model_split_text(s, ".");
        if (pieces.size() >= 2) {
            s = pieces[pieces.size() - 2] + "." + pieces.back();
        }
    }
    return s;
}

// Each step moves `pos` to the dot before it, and `q` is one dot further. For "a.b.c.com" and one
// level, `pos` goes from 9 to 6 and `q` is 4: the main domain is the last 9 - 4 = 5 bytes,
// "c.com". Otherwise `r` is 2 and the last 7 bytes, "b.c.com", are kept.
Text levelled_host(Text s, bool main_domain_only, int levels) {
    s = model_replace_text(s, "http://", "", std::nullopt, std::nullopt, true);
    s = model_replace_text(s, "https://", "", std::nullopt, std::nullopt, true);
    const int slash = model_find_text(s, "/", 1, false);
    if (slash != -1) {
        s = model_text_left(s, slash - 1);
    }
    const auto length = static_cast<long long>(s.size());
    int pos = static_cast<int>(length);
    // Once a search finds nothing, every later one finds nothing too.
    for (int step = 0; step < levels && pos != -1; ++step) {
        pos = model_find_text_last(s, ".", pos, false);
    }
    const int q = model_find_text_last(s, ".", pos, false);
    if (main_domain_only) {
        // With no dot found `q` is -1, and the count of length + 1 takes the whole text.
        return model_text_right(s, length - q);
    }
    if (q != -1) {
        const int r = model_find_text_last(s, ".", q, false);
        if (r != -1) {
            return model_text_right(s, length - r);
        }
    }
    return s;
}

// The presence of `domain_levels`, not its value, chooses the procedure. The port is cut last, so
// until then it is part of the last label.
Text model_url_host(std::string_view url, bool main_domain_only, bool keep_port,
                    std::optional<int> domain_levels) {
    const Text s = domain_levels
                       ? levelled_host(model_to_lower(url), main_domain_only, *domain_levels)
                       : plain_host(model_to_lower(url), main_domain_only);
    const int colon = model_find_text(s, ":", 1, false);
    return keep_port || colon == -1 ? s : model_text_left(s, colon - 1);
}

int model_url_port(std::string_view url) {
    const Text host = model_url_host(url, false, true, std::nullopt);
    const int colon = model_find_text_last(host, ":", std::nullopt, false);
    if (colon != -1) {
        // The colon's position counts from 1, so size - colon is the number of bytes behind it: 10
        // - 6 = 4 for "a.com:8080".
        return to_int(model_text_right(host, static_cast<long long>(host.size()) - colon));
    }
    return model_text_left(model_to_lower(url), 5) == "https" ? 443 : 80;
}

Text model_url_path(std::string_view url) {
    const Text host = model_url_host(url, false, false, std::nullopt);
    const int p = model_find_text(url, host, 1, true);
    const int q = model_find_text(url, "/", p, true);
    return q > 0 ? model_text_right(url, static_cast<long long>(url.size()) - q + 1) : Text("/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool main_domain_only = in.ConsumeBool();
    const bool keep_port = in.ConsumeBool();
    const std::optional<int> domain_levels = consume_optional_position(in);
    const Text url = consume_rest_as_text(in);

    const Text host = url_host(url, main_domain_only, keep_port, domain_levels);
    FUZZ_CHECK(host == model_url_host(url, main_domain_only, keep_port, domain_levels));
    FUZZ_CHECK(keep_port || find_text(host, ":") == -1);
    // The plain procedure ends the host before a slash, and its later steps add none.
    FUZZ_CHECK(domain_levels || find_text(host, "/") == -1);

    const int port = url_port(url);
    FUZZ_CHECK(port == model_url_port(url));
    const Text path = url_path(url);
    FUZZ_CHECK(path == model_url_path(url));
    // A path other than the bare "/" is an unchanged tail of the address, with its letter case
    // kept.
    FUZZ_CHECK(path == "/" || (path.starts_with('/') && url.ends_with(path)));

    // The combined call has to agree with the three separate ones, the host taken with its options
    // omitted.
    const UrlTarget target = url_target(url);
    FUZZ_CHECK(target.host == url_host(url) && target.port == port && target.path == path);
    return 0;
}
