// Plain models of the platform's text operations: every character start is tried in turn. They
// are slow and obviously right, and the fast operations are checked against them.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string_view>
#include <vector>

/// For each byte of `text`, whether a character begins there when the text is read from its
/// first byte (a byte of 0x80 or above takes the byte after it along).
std::vector<bool> character_starts(std::string_view text);

/// False when the last character of `text` is a lone lead byte.
bool ends_on_character_end(std::string_view text);

/// Whether `sub` stands in `text` at 0-based byte `at`; `ignore_case` folds the single-byte
/// A-Z and a-z of `sub`.
bool stands_at(std::string_view text, std::size_t at, std::string_view sub, bool ignore_case);

/// What `find_text` must give.
int model_find_text(std::string_view text, std::string_view sub, int start, bool ignore_case);

/// What `find_text_last` must give.
int model_find_text_last(std::string_view text, std::string_view sub, std::optional<int> start,
                         bool ignore_case);

/// What `split_text` must give without a maximum count.
platform::TextArray model_split_text(std::string_view text, std::string_view separator);

/// What `replace_text` must give, built from `model_find_text` one occurrence at a time.
platform::Text model_replace_text(std::string_view text, std::string_view find,
                                  std::string_view replacement, std::optional<int> start,
                                  std::optional<int> count, bool case_sensitive);

/// What `to_lower` must give: A-Z lowered where a character begins, so that the second byte of a
/// double-byte character stays.
platform::Text model_to_lower(std::string_view text);

/// What `trim_spaces` must give: whole characters that are an ASCII space or the full-width
/// space A1 A1 taken off both ends.
platform::Text model_trim_spaces(std::string_view text);

/// The first min(count, length) bytes; empty for a count of 0 or less.
platform::Text model_text_left(std::string_view text, long long count);
/// The last min(count, length) bytes; empty for a count of 0 or less.
platform::Text model_text_right(std::string_view text, long long count);

/// What `text_between` must give with `start` and `ignore_case` omitted, for markers that hold
/// no quote escape.
platform::Text model_text_between(std::string_view source, std::string_view left_marker,
                                  std::string_view right_marker);

/// What `text_left_of` must give with its options omitted.
platform::Text model_text_left_of(std::string_view source, std::string_view marker);
