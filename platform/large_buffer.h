// Room for byte buffers of many megabytes, asked of the kernel in huge pages.
//
// A large answer's body is such a buffer: where the kernel allows huge pages, filling it takes few
// page faults.
#pragma once

#include "platform/types.h"

#include <cstddef>

namespace platform {

/// Makes room in `bytes` for at least `capacity` bytes, keeping its contents.
void reserve_bytes(ByteSet& bytes, std::size_t capacity);

} // namespace platform
