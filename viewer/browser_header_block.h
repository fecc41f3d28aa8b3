// The request header block of a browser on the forecast web site.
//
// The viewer's match-forecast and schedule-by-date requests send it.
#pragma once

#include "platform/types.h"

#include <optional>

namespace viewer {

using platform::Text;

/// The block's lines, each ended by CR LF; the Content-Length line only when `body_length` is
/// given. Origin and Referer name the forecast web site's origin from the settings.
Text browser_header_block(std::optional<int> body_length);

} // namespace viewer
