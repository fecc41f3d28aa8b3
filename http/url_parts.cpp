#include "http/url_parts.h"

#include "http/text_cutting.h"
#include "platform/text.h"

namespace {

// Without levels: the host sits behind the scheme, up to the first "/" after it.
Text host_behind_scheme(Text s, bool main_domain_only) {
    if (text_right(s, 1) != "/") {
        s += "/"; // ends the host of a URL that has no path
    }
    if (text_left(s, 8) == "https://") {
        s = text_between(s, "https://", "/");
    } else {
        if (find_text(s, "http://") == -1) {
            s.insert(0, "http://");
        }
        s = text_between(s, "http://", "/");
    }
    if (main_domain_only) {
        const TextArray pieces = split_text(s, ".");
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
    s = replace_text(s, "http://", "");
    s = replace_text(s, "https://", "");
    const int slash = find_text(s, "/");
    if (slash != -1) {
        s = text_left(s, slash - 1);
    }
    const int length = text_byte_length(s);
    int pos = length;
    // Once a search finds nothing, every later one finds nothing too: stop rather than count on.
    for (int level = 0; level < domain_levels && pos != -1; ++level) {
        pos = find_text_last(s, ".", pos);
    }
    const int q = find_text_last(s, ".", pos);
    if (main_domain_only) {
        return text_right(s, length - q); // q of -1 keeps the whole host
    }
    if (q != -1) {
        const int r = find_text_last(s, ".", q);
        if (r != -1) {
            return text_right(s, length - r);
        }
    }
    return s;
}

} // namespace

Text url_host(std::string_view url, bool main_domain_only, bool keep_port,
              std::optional<int> domain_levels) {
    const Text s = domain_levels ? host_by_levels(to_lower(url), main_domain_only, *domain_levels)
                                 : host_behind_scheme(to_lower(url), main_domain_only);
    if (keep_port) {
        return s;
    }
    const int colon = find_text(s, ":");
    return colon == -1 ? s : text_left(s, colon - 1);
}

int url_port(std::string_view url) {
    const Text host = url_host(url, false, true);
    const int colon = find_text_last(host, ":");
    if (colon != -1) {
        return to_int(text_right(host, text_byte_length(host) - colon));
    }
    return text_left(to_lower(url), 5) == "https" ? 443 : 80;
}

Text url_path(std::string_view url) {
    const Text host = url_host(url);
    // The host text may also occur earlier, inside the scheme; the first occurrence wins.
    const int host_at = find_text(url, host, 1, true);
    const int slash = find_text(url, "/", host_at, true);
    if (slash > 0) {
        return text_right(url, text_byte_length(url) - slash + 1);
    }
    return "/";
}
