#include "http/url_parts.h"

#include "http/text_cutting.h"
#include "platform/text.h"

namespace http {

using platform::TextArray;

namespace {

// Without levels: the host sits behind the scheme, up to the first "/" after it.
Text host_behind_scheme(Text s, bool main_domain_only) {
    if (platform::text_right(s, 1) != "/") {
        s += "/"; // ends the host of a URL that has no path
    }
    if (platform::text_left(s, 8) == "https://") {
        s = text_between(s, "https://", "/");
    } else {
        if (platform::find_text(s, "http://") == -1) {
            s.insert(0, "http://");
        }
        s = text_between(s, "http://", "/");
    }
    if (main_domain_only) {
        const TextArray pieces = platform::split_text(s, ".");
        const auto n = pieces.size();
        if (n >= 2) {
            s = pieces[n - 2] + "." + pieces[n - 1];
        }
    }
    return s;
}

// With levels: every scheme text is removed wherever it stands, and the labels are counted back
// from the end of the host.
Text host_by_levels(Text s, bool main_domain_only, int domain_levels) {
    s = platform::replace_text(s, "http://", "");
    s = platform::replace_text(s, "https://", "");
    const int slash = platform::find_text(s, "/");
    if (slash != -1) {
        s = platform::text_left(s, slash - 1);
    }
    const int length = platform::text_byte_length(s);
    int pos = length;
    // Once a search finds nothing, every later one finds nothing too: stop rather than count on.
    for (int level = 0; level < domain_levels && pos != -1; ++level) {
        pos = platform::find_text_last(s, ".", pos);
    }
    const int q = platform::find_text_last(s, ".", pos);
    if (main_domain_only) {
        return platform::text_right(s, length - q); // q of -1 keeps the whole host
    }
    if (q != -1) {
        const int r = platform::find_text_last(s, ".", q);
        if (r != -1) {
            return platform::text_right(s, length - r);
        }
    }
    return s;
}

Text without_port(const Text& host) {
    const int colon = platform::find_text(host, ":");
    return colon == -1 ? host : platform::text_left(host, colon - 1);
}

int port_of(std::string_view url, const Text& host_with_port) {
    const int colon = platform::find_text_last(host_with_port, ":");
    if (colon != -1) {
        return platform::to_int(platform::text_right(
            host_with_port, platform::text_byte_length(host_with_port) - colon));
    }
    return platform::text_left(platform::to_lower(url), 5) == "https" ? 443 : 80;
}

Text path_of(std::string_view url, const Text& host) {
    // The host text may also occur earlier, inside the scheme; the first occurrence wins.
    const int host_at = platform::find_text(url, host, 1, true);
    const int slash = platform::find_text(url, "/", host_at, true);
    if (slash > 0) {
        return platform::text_right(url, platform::text_byte_length(url) - slash + 1);
    }
    return "/";
}

} // namespace

Text url_host(std::string_view url, bool main_domain_only, bool keep_port,
              std::optional<int> domain_levels) {
    Text s = domain_levels
                 ? host_by_levels(platform::to_lower(url), main_domain_only, *domain_levels)
                 : host_behind_scheme(platform::to_lower(url), main_domain_only);
    return keep_port ? s : without_port(s);
}

int url_port(std::string_view url) {
    return port_of(url, url_host(url, false, true));
}

Text url_path(std::string_view url) {
    return path_of(url, url_host(url));
}

UrlTarget url_target(std::string_view url) {
    const Text host_with_port = host_behind_scheme(platform::to_lower(url), false);
    UrlTarget target;
    target.host = without_port(host_with_port);
    target.port = port_of(url, host_with_port);
    target.path = path_of(url, target.host);
    return target;
}

} // namespace http
