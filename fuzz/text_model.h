// Plain models of the platform's text searches: every character start is tried in turn. They are
// slow and obviously right, and the fast operations are checked against them.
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
