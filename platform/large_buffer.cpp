#include "platform/large_buffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::size_t huge_page = std::size_t(2) << 20;
// Below this a buffer holds too few huge pages to be worth the advice.
constexpr std::size_t advised_size = 4 * huge_page;

// Fresh pages are faulted in 4 KB at a time unless the kernel is told that huge ones are welcome;
// only whole huge pages inside the buffer can be backed by one.
void advise_huge_pages(const std::uint8_t* start, std::size_t size) {
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + huge_page - 1) & ~(huge_page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(huge_page - 1);
    if (first < last) {
        (void)madvise(reinterpret_cast<void*>(first), last - first,
                      MADV_HUGEPAGE); // without huge pages the buffer just faults more often
    }
}

} // namespace

void reserve_bytes(ByteSet& bytes, std::size_t capacity) {
    if (capacity <= bytes.capacity()) {
        return;
    }
    if (capacity < advised_size) {
        bytes.reserve(capacity);
        return;
    }
    // The advice must come before the contents move in, as their copy touches the pages.
    ByteSet grown;
    grown.reserve(capacity);
    advise_huge_pages(grown.data(), capacity);
    grown.insert(grown.end(), bytes.begin(), bytes.end());
    bytes.swap(grown);
}

} // namespace platform
