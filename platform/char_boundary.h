// Where the characters of a GBK text begin, found without walking the text from its first byte.
//
// A double-byte character is a byte of 0x80 or above and the byte after it. A byte below 0x80
// always ends a character, so only the run of high bytes right before a position decides whether
// a character begins there: it does when that run is of even length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

/// Where the run of high bytes that ends right before 0-based `at` begins (`at` when there is
/// none). `known`, at or before `at`, is a position where a character is known to begin: the run
/// is not followed back past it.
inline std::size_t high_run_start(std::string_view text, std::size_t at, std::size_t known = 0) {
    std::size_t run_start = at;
    // Eight bytes at a time, so that the run's length takes no branch per byte: a name in Chinese
    // before a marker is a run of several high bytes.
    while (run_start - known >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + run_start - 8, sizeof word);
        // Each byte all ones when it is high; the byte nearest `at` is counted first.
        const std::uint64_t marked = word | 0x7F7F7F7F7F7F7F7F;
        const auto high = static_cast<std::size_t>(std::endian::native == std::endian::little
                                                       ? std::countl_one(marked)
                                                       : std::countr_one(marked)) /
                          8;
        run_start -= high;
        if (high < 8) {
            return run_start;
        }
    }
    while (run_start > known && static_cast<unsigned char>(text[run_start - 1]) >= 0x80) {
        --run_start;
    }
    return run_start;
}

/// True when a character begins at 0-based `at` of `text`; `known` as for `high_run_start`.
inline bool starts_character(std::string_view text, std::size_t at, std::size_t known = 0) {
    return (at - high_run_start(text, at, known)) % 2 == 0;
}

/// Answers for positions asked in increasing order, never scanning a byte twice: what one answer
/// finds is the known character start of the next.
class ForwardBoundaries {
  public:
    explicit ForwardBoundaries(std::string_view text) : text_(text) {}

    bool starts_character(std::size_t at) {
        const bool starts = platform::starts_character(text_, at, known_);
        known_ = starts ? at : at + 1;
        return starts;
    }

  private:
    std::string_view text_;
    std::size_t known_ = 0;
};

/// Answers for positions asked in decreasing order; the last run of high bytes scanned is kept,
/// since the next position often lies within it.
class BackwardBoundaries {
  public:
    explicit BackwardBoundaries(std::string_view text) : text_(text) {}

    bool starts_character(std::size_t at);

  private:
    std::string_view text_;
    std::size_t run_start_ = std::string_view::npos;
    std::size_t run_end_ = std::string_view::npos;
};

} // namespace platform
