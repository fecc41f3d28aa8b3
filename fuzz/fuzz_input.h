// Taking a fuzzer's input apart into the arguments of a routine.
#pragma once

#include "platform/types.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

/// A text of at most `max_length` bytes, its zero bytes left out: a `Text` never holds one.
platform::Text consume_text(FuzzedDataProvider& in, std::size_t max_length);
/// The rest of the input as a text, its zero bytes left out.
platform::Text consume_rest_as_text(FuzzedDataProvider& in);
/// Mostly a small position around the texts' lengths, now and then any integer at all, so that
/// both the ordinary cases and the overflow edges are reached.
int consume_position(FuzzedDataProvider& in);
std::optional<int> consume_optional_position(FuzzedDataProvider& in);
