// A plain model of UTF-8 decoding: the form of every scalar value, and U+FFFD for each maximal
// subpart of an ill-formed sequence, found by comparing with those forms.
#pragma once

#include <string>
#include <string_view>

/// `bytes` as UTF-16: each well-formed sequence becomes its scalar value; at a place where none
/// begins, the longest run of bytes that begins some well-formed sequence (one byte at least)
/// becomes one U+FFFD, and decoding goes on behind it.
std::u16string model_utf8_to_utf16(std::string_view bytes);
