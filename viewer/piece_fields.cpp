#include "viewer/piece_fields.h"

#include "platform/byte_classes.h"
#include "platform/char_boundary.h"
#include "platform/same_bytes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace viewer {

// A piece is scanned once into bit masks of its quotes, commas and colons. Every start marker
// ends in a quote and a colon, so each of its occurrences is found at a quote of the mask; every
// stop marker begins with a quote or a comma, found the same way. The searches that find_text
// would make from the piece's beginning, 18 for a forecast row, become one walk over the quotes.

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t word_bits = 64;
constexpr std::size_t max_words = short_piece_limit / word_bits;

// Bit i % 64 of word i / 64 stands for byte i of the piece.
using ByteMask = std::array<std::uint64_t, max_words>;

struct PieceMasks {
    std::size_t words = 0;
    ByteMask quotes;
    ByteMask commas;
    ByteMask colons;
    ByteMask key_ends; // quotes with a colon after them
};

// One bit for each of 16 bytes, bit 0 for the first.
struct SixteenBits {
    std::uint64_t quotes = 0;
    std::uint64_t commas = 0;
    std::uint64_t colons = 0;
};

SixteenBits classify(const char* bytes) {
    const platform::Block16 sixteen = platform::load_block(bytes);
    return {platform::top_bits(platform::equal_bytes(sixteen, '"')),
            platform::top_bits(platform::equal_bytes(sixteen, ',')),
            platform::top_bits(platform::equal_bytes(sixteen, ':'))};
}

// The bits of the 16 bytes from `at`, 0 past the piece's end. Nothing past the piece is read:
// near its end, the 16 bytes that end with it are classified and their bits shifted into place;
// only a piece shorter than 16 bytes is copied out.
SixteenBits sixteen_from(std::string_view piece, std::size_t at) {
    if (at + 16 <= piece.size()) {
        return classify(piece.data() + at);
    }
    if (piece.size() >= 16) {
        const std::size_t overlap = at + 16 - piece.size();
        SixteenBits bits = classify(piece.data() + piece.size() - 16);
        bits.quotes >>= overlap;
        bits.commas >>= overlap;
        bits.colons >>= overlap;
        return bits;
    }
    std::array<char, 16> copy{};
    std::memcpy(copy.data(), piece.data() + at, piece.size() - at);
    return classify(copy.data());
}

void scan_piece(std::string_view piece, PieceMasks& masks) {
    masks.words = (piece.size() + word_bits - 1) / word_bits;
    for (std::size_t word = 0; word < masks.words; ++word) {
        SixteenBits word_bits_of;
        for (std::size_t at = 0; at < word_bits && word * word_bits + at < piece.size(); at += 16) {
            const SixteenBits bits = sixteen_from(piece, word * word_bits + at);
            word_bits_of.quotes |= bits.quotes << at;
            word_bits_of.commas |= bits.commas << at;
            word_bits_of.colons |= bits.colons << at;
        }
        masks.quotes[word] = word_bits_of.quotes;
        masks.commas[word] = word_bits_of.commas;
        masks.colons[word] = word_bits_of.colons;
    }
    for (std::size_t word = 0; word < masks.words; ++word) {
        const std::uint64_t next_colons = word + 1 < masks.words ? masks.colons[word + 1] : 0;
        masks.key_ends[word] =
            masks.quotes[word] & (masks.colons[word] >> 1 | next_colons << (word_bits - 1));
    }
}

// The first byte at or after `from` whose bit is set, or npos.
std::size_t next_set(const ByteMask& mask, std::size_t words, std::size_t from) {
    std::size_t word = from / word_bits;
    if (word >= words) {
        return npos;
    }
    std::uint64_t bits = mask[word] & (~std::uint64_t{0} << (from % word_bits));
    while (bits == 0) {
        if (++word == words) {
            return npos;
        }
        bits = mask[word];
    }
    return word * word_bits + static_cast<std::size_t>(std::countr_zero(bits));
}

// The bytes of a start marker before its key's closing quote.
std::size_t key_length(std::string_view start) {
    // It ends in "\":\"" or "\":" (fits_piece_scan).
    return start.size() - (start.back() == '"' ? 3 : 2);
}

// The first occurrence of `stop` at or after byte `from` that begins a character, or npos.
std::size_t find_stop(std::string_view piece, const PieceMasks& masks, std::string_view stop,
                      std::size_t from) {
    const ByteMask& firsts = stop.front() == '"' ? masks.quotes : masks.commas;
    for (std::size_t at = next_set(firsts, masks.words, from); at != npos;
         at = next_set(firsts, masks.words, at + 1)) {
        if (stop.size() > piece.size() - at) {
            return npos;
        }
        if (platform::same_bytes(piece.data() + at + 1, stop.data() + 1, stop.size() - 1) &&
            platform::starts_character(piece, at)) {
            return at;
        }
    }
    return npos;
}

} // namespace

bool cut_piece_fields(std::string_view piece, std::span<const FieldMarkers> markers,
                      std::span<std::string_view> fields) {
    if (piece.size() > short_piece_limit) {
        return false;
    }
    PieceMasks masks;
    scan_piece(piece, masks);

    // Where each field's text begins, for the fields whose start marker has been found.
    std::array<std::size_t, max_piece_fields> begins;
    std::uint64_t unfound = (std::uint64_t{1} << markers.size()) - 1;
    for (std::size_t quote = next_set(masks.key_ends, masks.words, 0);
         quote != npos && unfound != 0; quote = next_set(masks.key_ends, masks.words, quote + 1)) {
        // At most one start marker ends here (fits_piece_scan); in an answer's order it is
        // mostly the first one still unfound.
        for (std::uint64_t left = unfound; left != 0; left &= left - 1) {
            const auto field = static_cast<std::size_t>(std::countr_zero(left));
            const std::string_view start = markers[field].start;
            const std::size_t key = key_length(start);
            if (quote < key || start.size() > piece.size() - (quote - key)) {
                continue;
            }
            const std::size_t at = quote - key;
            if (platform::same_bytes(piece.data() + at, start.data(), start.size()) &&
                platform::starts_character(piece, at)) {
                begins[field] = at + start.size();
                unfound &= ~(std::uint64_t{1} << field);
                break;
            }
        }
    }

    for (std::size_t field = 0; field < markers.size(); ++field) {
        fields[field] = {};
        if ((unfound >> field & 1) == 0) {
            const std::size_t stop = find_stop(piece, masks, markers[field].stop, begins[field]);
            if (stop != npos) {
                fields[field] = piece.substr(begins[field], stop - begins[field]);
            }
        }
    }
    return true;
}

} // namespace viewer
