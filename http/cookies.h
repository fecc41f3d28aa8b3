// Merging received cookies into a sent cookie list, and the list helpers the merge uses.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string_view>

namespace http {

using platform::Text;
using platform::TextArray;

/// Received pairs first, then the sent pairs whose names were not received; deleting pairs and
/// repeats dropped. Both lists are trimmed in place; `sent` receives the merged list.
Text merge_cookies(Text* sent, Text* received);

/// The bytes before the first "=" (all of them without one), trimmed.
Text cookie_name(std::string_view pair);

/// Whether the `cookie_name` of some pair equals `wanted_name`, which is not trimmed.
bool cookie_list_has(const TextArray& pairs, std::string_view wanted_name);

/// The members of `list` less every member equal to an earlier one, joined by `separator`. An
/// omitted separator takes the list apart into characters and joins them with nothing.
Text dedupe_list(std::string_view list, std::optional<std::string_view> separator = std::nullopt);

/// Replaces the contents of `characters` with the characters of `source`; returns their number.
int split_characters(std::string_view source, TextArray* characters);

/// The 1-based index of the first element equal to `wanted`; -1 when there is none.
int array_find_text(const TextArray& items, std::string_view wanted);

} // namespace http
