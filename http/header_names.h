// Normalising the capitalisation of header names in a CR LF separated header block.
#pragma once

#include "platform/types.h"

#include <string_view>

namespace http {

using platform::Text;

/// The header lines (those holding ":") of `headers`, each word of each name capitalised,
/// joined by CR LF with none at the end.
Text normalize_header_names(std::string_view headers);

/// `word` with its first byte upper-cased when it is one of a-z.
Text capitalize_first(std::string_view word);

} // namespace http
