#include "platform/codepage.h"

#include "platform/byte_classes.h"
#include "platform/gbk_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr char16_t replacement_character = 0xFFFD;
constexpr std::uint16_t question_mark = '?';

// Code units are read and written through memcpy: callers hand in byte buffers (a UTF-16 byte
// set), which need be neither aligned nor of char16_t objects.
char16_t load_unit(const char16_t* p) {
    char16_t unit;
    std::memcpy(&unit, p, sizeof unit);
    return unit;
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The output of one conversion: with kWrite it fills a bounded buffer and notes an overflow;
// without, it only counts (the size query), so both passes share one conversion routine. The
// converters take and return it by value, which keeps its counters in registers: stores of
// output bytes could otherwise alias them.
template <typename Unit, bool kWrite>
class Sink {
  public:
    Sink(Unit* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    bool has_room(std::size_t count) const { return !kWrite || capacity_ - size_ >= count; }

    void put(Unit unit) {
        if constexpr (kWrite) {
            if (size_ == capacity_) {
                overflowed_ = true;
                return;
            }
            std::memcpy(out_ + size_, &unit, sizeof unit);
        }
        ++size_;
    }

    static constexpr bool writes = kWrite;
    static constexpr bool stops_at_zero = false;
    /// Where the next unit goes; the block copies store there directly, then `advance`.
    Unit* tail() const { return out_ + size_; }
    void advance(std::size_t count) { size_ += count; }

    std::size_t size() const { return size_; }
    bool overflowed() const { return overflowed_; }

  private:
    Unit* out_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool overflowed_ = false;
};

// Puts the ASCII run at `s`, 16 bytes at a time, and returns where it ends. Each block is stored
// whole, widened to units; the sink keeps its ASCII start and the rest is written over later.
template <typename S>
const std::uint8_t* put_ascii_run(const std::uint8_t* s, const std::uint8_t* end, S& sink) {
    while (end - s >= 16 && sink.has_room(16)) {
        const Block16 bytes = load_block(s);
        if constexpr (S::writes) {
            store_widened(bytes, sink.tail());
        }
        const unsigned high_bits = top_bits(bytes);
        const unsigned ascii = high_bits == 0 ? 16 : std::countr_zero(high_bits);
        sink.advance(ascii);
        s += ascii;
        if (ascii < 16) {
            break;
        }
    }
    return s;
}

// The same for UTF-16, 8 units at a time, narrowed to bytes.
template <typename S>
const char16_t* put_ascii_run(const char16_t* s, const char16_t* end, S& sink) {
    while (end - s >= 8 && sink.has_room(8)) {
        const Block16 units = load_block(s);
        if constexpr (S::writes) {
            store_narrowed(units, sink.tail());
        }
        const unsigned other_bits = ~top_bits(ascii_units(units)) & 0xFFFF;
        const unsigned ascii = other_bits == 0 ? 8 : std::countr_zero(other_bits) / 2;
        sink.advance(ascii);
        s += ascii;
        if (ascii < 8) {
            break;
        }
    }
    return s;
}

// UTF-8 ----------------------------------------------------------------------------------------

// What a lead byte allows: the sequence length (0: never a lead) and the range of the second
// byte, which rules out overlong forms, surrogates and code points above U+10FFFF.
struct Utf8Lead {
    std::uint8_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};

constexpr std::array<Utf8Lead, 256> make_utf8_leads() {
    std::array<Utf8Lead, 256> leads{};
    for (int b = 0xC2; b <= 0xDF; ++b) {
        leads[b] = {2, 0x80, 0xBF};
    }
    for (int b = 0xE0; b <= 0xEF; ++b) {
        leads[b] = {3, 0x80, 0xBF};
    }
    leads[0xE0].second_low = 0xA0;
    leads[0xED].second_high = 0x9F;
    for (int b = 0xF0; b <= 0xF4; ++b) {
        leads[b] = {4, 0x80, 0xBF};
    }
    leads[0xF0].second_low = 0x90;
    leads[0xF4].second_high = 0x8F;
    return leads;
}

constexpr std::array<Utf8Lead, 256> utf8_leads = make_utf8_leads();

bool is_continuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

template <typename S>
void put_code_point(char32_t code_point, S& sink) {
    if (code_point < 0x10000) {
        sink.put(static_cast<char16_t>(code_point));
        return;
    }
    code_point -= 0x10000;
    sink.put(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    sink.put(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// Reads two bytes as one word, the first in the low half.
unsigned load_pair(const std::uint8_t* p) {
    return p[0] | unsigned{p[1]} << 8;
}

// Each maximal invalid subpart (a lead with the valid start of its sequence, or a lone byte)
// becomes one U+FFFD, as Windows and the Unicode standard's recommended practice do.
template <typename S>
S decode_utf8(const std::uint8_t* s, const std::uint8_t* end, S sink) {
    while (s < end) {
        s = put_ascii_run(s, end, sink);
        // The characters up to the next ASCII byte, without going back to the block scan after
        // each: Chinese text is long stretches of three-byte sequences.
        while (s < end) {
            const std::uint8_t b = s[0];
            if (b < 0x80) {
                if constexpr (S::stops_at_zero) {
                    if (b == 0) {
                        return sink;
                    }
                }
                sink.put(b);
                ++s;
                break;
            }
            const auto available = static_cast<std::size_t>(end - s);
            // The common three-byte lead, whose second byte may be any continuation byte.
            if (b >= 0xE1 && b <= 0xEF && b != 0xED && available >= 3 &&
                (load_pair(s + 1) & 0xC0C0) == 0x8080) {
                sink.put(
                    static_cast<char16_t>((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F)));
                s += 3;
                continue;
            }
            const Utf8Lead lead = utf8_leads[b];
            if (lead.length == 0 || available < 2 || s[1] < lead.second_low ||
                s[1] > lead.second_high) {
                sink.put(replacement_character);
                s += 1;
                continue;
            }
            if (lead.length == 2) {
                sink.put(static_cast<char16_t>((b & 0x1F) << 6 | (s[1] & 0x3F)));
                s += 2;
                continue;
            }
            if (available < 3 || !is_continuation(s[2])) {
                sink.put(replacement_character);
                s += 2;
                continue;
            }
            if (lead.length == 3) {
                sink.put(
                    static_cast<char16_t>((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F)));
                s += 3;
                continue;
            }
            if (available < 4 || !is_continuation(s[3])) {
                sink.put(replacement_character);
                s += 3;
                continue;
            }
            put_code_point(static_cast<char32_t>((b & 0x07) << 18 | (s[1] & 0x3F) << 12 |
                                                 (s[2] & 0x3F) << 6 | (s[3] & 0x3F)),
                           sink);
            s += 4;
        }
    }
    return sink;
}

// A lone surrogate becomes U+FFFD, as Windows writes it.
template <typename S>
S encode_utf8(const char16_t* s, const char16_t* end, S sink) {
    while (s < end) {
        s = put_ascii_run(s, end, sink);
        if (s == end) {
            break;
        }
        char32_t code_point = load_unit(s++);
        if (code_point < 0x80) {
            sink.put(static_cast<char>(code_point));
            continue;
        }
        if (code_point < 0x800) {
            sink.put(static_cast<char>(0xC0 | code_point >> 6));
            sink.put(static_cast<char>(0x80 | (code_point & 0x3F)));
            continue;
        }
        if (is_high_surrogate(code_point) && s < end && is_low_surrogate(load_unit(s))) {
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (load_unit(s++) - 0xDC00);
            sink.put(static_cast<char>(0xF0 | code_point >> 18));
            sink.put(static_cast<char>(0x80 | (code_point >> 12 & 0x3F)));
            sink.put(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
            sink.put(static_cast<char>(0x80 | (code_point & 0x3F)));
            continue;
        }
        if (is_high_surrogate(code_point) || is_low_surrogate(code_point)) {
            code_point = replacement_character;
        }
        sink.put(static_cast<char>(0xE0 | code_point >> 12));
        sink.put(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
        sink.put(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
    return sink;
}

// GBK (code page 936) ----------------------------------------------------------------------------

// A lead byte without a second byte that may follow it becomes U+FFFD and the byte after it is
// read afresh; a defined-looking pair that GBK leaves out becomes one U+FFFD.
template <typename S>
S decode_gbk(const std::uint8_t* s, const std::uint8_t* end, S sink) {
    while (s < end) {
        s = put_ascii_run(s, end, sink);
        if (s == end) {
            break;
        }
        const std::uint8_t b = *s++;
        if (b >= gbk_first_lead && b <= gbk_last_lead && s < end) {
            const char16_t pair = gbk_tables.pairs[(b - gbk_first_lead) * 256 + *s];
            if (pair != 0) {
                sink.put(pair);
                ++s;
                continue;
            }
        }
        sink.put(gbk_tables.single[b]);
    }
    return sink;
}

// A surrogate pair is one character that GBK cannot hold, so it becomes a single "?".
template <typename S>
S encode_gbk(const char16_t* s, const char16_t* end, S sink) {
    while (s < end) {
        s = put_ascii_run(s, end, sink);
        // The units up to the next ASCII one, each one lookup.
        while (s < end) {
            const char16_t unit = load_unit(s++);
            const std::uint16_t code = gbk_tables.encode[unit];
            if (code == question_mark && is_high_surrogate(unit) && s < end &&
                is_low_surrogate(load_unit(s))) {
                ++s;
            }
            if (code >= 0x100) {
                sink.put(static_cast<char>(code >> 8));
            }
            sink.put(static_cast<char>(code & 0xFF));
            if (unit < 0x80) {
                break;
            }
        }
    }
    return sink;
}

// UTF-8 straight to GBK ---------------------------------------------------------------------------

// A sink for decode_utf8 that encodes each unit to GBK as it comes, so that UTF-8 becomes GBK in
// one pass with exactly the bytes of decoding to UTF-16 and encoding that (the two converters
// chained). Its buffer must hold the whole result and one byte more: a one-byte code is stored as
// two bytes, the second written over by the next. The decoder ends at the first zero byte, where
// a Text ends.
class GbkWriter {
  public:
    GbkWriter(char* out, const std::array<std::uint16_t, 65536>& encode)
        : out_(out), encode_(encode.data()) {}

    // Only a zero byte decodes to a zero unit, and a zero byte never continues a sequence: the
    // result is that of the bytes before the first zero byte.
    static constexpr bool stops_at_zero = true;

    void put(char16_t unit) {
        const std::uint16_t code = encode_[unit];
        const bool two_bytes = code >= 0x100;
        out_[size_] = static_cast<char>(two_bytes ? code >> 8 : code);
        out_[size_ + 1] = static_cast<char>(code & 0xFF);
        size_ += two_bytes ? 2 : 1;
    }

    // The encoder reads a character outside the basic plane (its surrogate pair) as one "?".
    void put_outside_basic_plane() { out_[size_++] = static_cast<char>(question_mark); }

    char* tail() const { return out_ + size_; }
    void advance(std::size_t count) { size_ += count; }
    std::size_t size() const { return size_; }

  private:
    char* out_;
    const std::uint16_t* encode_;
    std::size_t size_ = 0;
};

void put_code_point(char32_t code_point, GbkWriter& sink) {
    if (code_point < 0x10000) {
        sink.put(static_cast<char16_t>(code_point));
    } else {
        sink.put_outside_basic_plane();
    }
}

// ASCII is the same byte in UTF-8 and GBK: a block is copied whole and the part past the ASCII
// run written over later. The run also ends at a zero byte, which the decoder then stops at.
const std::uint8_t* put_ascii_run(const std::uint8_t* s, const std::uint8_t* end, GbkWriter& sink) {
    while (end - s >= 16) {
        const Block16 bytes = load_block(s);
        std::memcpy(sink.tail(), s, 16);
        const unsigned stop_bits = top_bits(bytes) | top_bits(equal_bytes(bytes, '\0'));
        if (stop_bits != 0) {
            const auto ascii = static_cast<unsigned>(std::countr_zero(stop_bits));
            sink.advance(ascii);
            return s + ascii;
        }
        sink.advance(16);
        s += 16;
    }
    return s;
}

// The Windows calling contract ------------------------------------------------------------------

// Runs `convert` over `length` units of the source and either counts its output (`out_size` 0)
// or writes it, giving 0 when it does not fit.
template <typename In, typename Out, typename Convert>
std::size_t convert_counted(const In* source, std::size_t length, Out* out, std::size_t out_size,
                            Convert convert) {
    if (out_size == 0) {
        return convert(source, source + length, Sink<Out, false>(nullptr, 0)).size();
    }
    if (out == nullptr) {
        return 0;
    }
    const auto writer = convert(source, source + length, Sink<Out, true>(out, out_size));
    return writer.overflowed() ? 0 : writer.size();
}

bool is_gbk(unsigned code_page) {
    return code_page == code_page_gbk || code_page == code_page_default;
}

// The Windows calling contract: a length of -1 reads up to and including the zero unit, and a
// count that an int cannot hold is a failure.
bool valid_call(const void* source, int source_length, const void* out, int out_size) {
    return source != nullptr && source_length != 0 && source_length >= -1 && out_size >= 0 &&
           (out_size == 0 || out != nullptr);
}

int int_count(std::size_t count) {
    return count > INT_MAX ? 0 : static_cast<int>(count);
}

std::size_t units_before_zero(const char16_t* text);

} // namespace

std::size_t multibyte_to_wide_char(unsigned code_page, const char* source,
                                   std::size_t source_length, char16_t* out, std::size_t out_size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    if (code_page == code_page_utf8) {
        return convert_counted(
            bytes, source_length, out, out_size,
            [](auto s, auto end, auto sink) { return decode_utf8(s, end, sink); });
    }
    if (is_gbk(code_page)) {
        return convert_counted(
            bytes, source_length, out, out_size,
            [](auto s, auto end, auto sink) { return decode_gbk(s, end, sink); });
    }
    return 0;
}

std::size_t wide_char_to_multibyte(unsigned code_page, const char16_t* source,
                                   std::size_t source_length, char* out, std::size_t out_size) {
    if (code_page == code_page_utf8) {
        return convert_counted(
            source, source_length, out, out_size,
            [](auto s, auto end, auto sink) { return encode_utf8(s, end, sink); });
    }
    if (is_gbk(code_page)) {
        return convert_counted(
            source, source_length, out, out_size,
            [](auto s, auto end, auto sink) { return encode_gbk(s, end, sink); });
    }
    return 0;
}

int MultiByteToWideChar(unsigned code_page, std::uint32_t /*flags*/, const char* source,
                        int source_length, char16_t* out, int out_size) {
    if (!valid_call(source, source_length, out, out_size)) {
        return 0;
    }
    const std::size_t length =
        source_length == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(source_length);
    return int_count(
        multibyte_to_wide_char(code_page, source, length, out, static_cast<std::size_t>(out_size)));
}

int WideCharToMultiByte(unsigned code_page, std::uint32_t /*flags*/, const char16_t* source,
                        int source_length, char* out, int out_size, const char* /*default_char*/,
                        int* /*used_default*/) {
    if (!valid_call(source, source_length, out, out_size)) {
        return 0;
    }
    const std::size_t length = source_length == -1 ? units_before_zero(source) + 1
                                                   : static_cast<std::size_t>(source_length);
    return int_count(
        wide_char_to_multibyte(code_page, source, length, out, static_cast<std::size_t>(out_size)));
}

namespace {

std::size_t units_before_zero(const char16_t* text) {
    const char16_t* p = text;
    while (load_unit(p) != 0) {
        ++p;
    }
    return static_cast<std::size_t>(p - text);
}

} // namespace

int lstrlenW(const char16_t* text) {
    return text == nullptr
               ? 0
               : static_cast<int>(std::min<std::size_t>(units_before_zero(text), INT_MAX));
}

std::size_t utf16_length(const char16_t* text, std::size_t limit) {
    std::size_t length = 0;
    for (; limit - length >= 8; length += 8) {
        const unsigned zero_bits = top_bits(zero_units(load_block(text + length)));
        if (zero_bits != 0) {
            return length + static_cast<std::size_t>(std::countr_zero(zero_bits)) / 2;
        }
    }
    while (length < limit && load_unit(text + length) != 0) {
        ++length;
    }
    return length;
}

std::size_t gbk_to_utf16(std::string_view gbk, char16_t* out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(gbk.data());
    return decode_gbk(bytes, bytes + gbk.size(), Sink<char16_t, true>(out, gbk.size())).size();
}

std::u16string gbk_to_utf16(std::string_view gbk) {
    // GBK never gives more units than bytes, so one pass into a buffer of that size suffices.
    std::u16string text(gbk.size(), u'\0');
    text.resize(gbk_to_utf16(gbk, text.data()));
    return text;
}

Text gbk_from_utf16(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    Text gbk(2 * text.size(), '\0');
    const auto writer = encode_gbk(text.data(), text.data() + text.size(),
                                   Sink<char, true>(gbk.data(), gbk.size()));
    gbk.resize(writer.size());
    return gbk;
}

Text gbk_from_utf8(std::string_view utf8) {
    // Every character takes at most as many GBK bytes as UTF-8 bytes, save a lone invalid byte
    // whose U+FFFD took two.
    const std::size_t most = gbk_tables.encode[replacement_character] >= 0x100 ? 2 : 1;
    Text gbk(most * utf8.size() + 1, '\0');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto writer =
        decode_utf8(bytes, bytes + utf8.size(), GbkWriter(gbk.data(), gbk_tables.encode));
    gbk.resize(writer.size());
    return gbk;
}

} // namespace platform
