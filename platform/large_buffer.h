// Room for byte buffers of many megabytes, such as a large answer's body: asked of the kernel in
// huge pages where it allows them, so that filling the buffer takes few page faults.
#pragma once

#include "platform/types.h"

#include <cstddef>

namespace platform {

/// Makes room in `bytes` for at least `capacity` bytes, keeping its contents.
void reserve_bytes(ByteSet& bytes, std::size_t capacity);

} // namespace platform
