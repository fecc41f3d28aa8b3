// The fields of one short piece of a JSON answer, found in one vectorised pass over the piece.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace viewer {

/// A field's start marker and the stop marker after it.
struct FieldMarkers {
    std::string_view start;
    std::string_view stop;
};

/// The longest piece that `cut_piece_fields` takes: an answer's objects are a few hundred bytes.
constexpr std::size_t short_piece_limit = 1024;
constexpr std::size_t max_piece_fields = 32;

/// Whether `cut_piece_fields` can look for these fields: each start marker a key's closing quote
/// and colon ("\":", or "\":\"" for a text value), no key ending another one, so that at most one
/// start marker ends at each colon, and each stop marker beginning with a quote or a comma.
constexpr bool fits_piece_scan(std::span<const FieldMarkers> markers) {
    const auto key_of = [](std::string_view start) {
        return start.ends_with("\":\"") ? start.substr(0, start.size() - 3)
                                        : start.substr(0, start.size() - 2);
    };
    if (markers.size() > max_piece_fields) {
        return false;
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const FieldMarkers field = markers[i];
        if (!field.start.ends_with("\":") && !field.start.ends_with("\":\"")) {
            return false;
        }
        if (!field.stop.starts_with('"') && !field.stop.starts_with(',')) {
            return false;
        }
        for (std::size_t j = 0; j < markers.size(); ++j) {
            if (j != i && key_of(markers[i].start).ends_with(key_of(markers[j].start))) {
                return false;
            }
        }
    }
    return true;
}

/// For each field, the text between the first occurrence of its start marker in `piece` and the
/// next occurrence of its stop marker after it, empty when either is missing, as a view into
/// `piece`: what find_text finds, with characters counted from the piece's first byte. False,
/// with `fields` untouched, when the piece is longer than `short_piece_limit`. The markers must
/// fit `fits_piece_scan`; `fields` holds one view for each.
bool cut_piece_fields(std::string_view piece, std::span<const FieldMarkers> markers,
                      std::span<std::string_view> fields);

} // namespace viewer
