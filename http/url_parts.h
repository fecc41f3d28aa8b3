// Taking a request URL apart into host, port and object name.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string_view>

namespace http {

using platform::Text;

/// The lower-cased host of `url`. `main_domain_only` keeps its last two labels; `keep_port` keeps
/// ":" and the port; a given `domain_levels` (even below 1) chooses the labels by level instead.
Text url_host(std::string_view url, bool main_domain_only = false, bool keep_port = false,
              std::optional<int> domain_levels = std::nullopt);

/// The number after the last ":" of the host text (0 when no digits follow); 443 or 80 without.
int url_port(std::string_view url);

/// The object name: path and query, "/" at least.
Text url_path(std::string_view url);

struct UrlTarget {
    Text host;
    int port = 0;
    Text path;
};

/// Host, port and object name of `url`, as `url_host`, `url_port` and `url_path` give them, the
/// host taken out once for all three.
UrlTarget url_target(std::string_view url);

} // namespace http
