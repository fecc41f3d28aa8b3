// gzip_decompress, slice by slice through the decoder, against zlib's inflate over the whole
// input at once (going on through concatenated members, as the decoder does): the bytes equal
// for every input, valid, truncated, corrupted or no gzip at all.
#include "fuzz/fuzz_check.h"
#include "http/gzip_inflation.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

using namespace platform;
using namespace http;

namespace {

constexpr int gzip_window_bits = 16 + MAX_WBITS;

// Inflates until the stream ends, fails, or can make no more progress; a member that ends with
// the next member's magic after it goes on into that member.
ByteSet model_inflate(const ByteSet& compressed) {
    ByteSet output;
    if (compressed.empty()) {
        return output;
    }
    z_stream z{};
    FUZZ_CHECK(inflateInit2(&z, gzip_window_bits) == Z_OK);
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
        const std::size_t before = output.size();
        output.resize(before + chunk);
        z.next_out = output.data() + before;
        z.avail_out = static_cast<uInt>(chunk);
        const uInt in_before = z.avail_in;
        const int result = inflate(&z, Z_NO_FLUSH);
        output.resize(before + chunk - z.avail_out);
        if (result == Z_STREAM_END) {
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                inflateReset(&z);
                continue;
            }
            break;
        }
        const bool progressed = z.avail_in != in_before || output.size() != before;
        if ((result != Z_OK && result != Z_BUF_ERROR) || !progressed) {
            break;
        }
    }
    inflateEnd(&z);
    return output;
}

ByteSet gzip_member(const ByteSet& payload, int level) {
    z_stream z{};
    FUZZ_CHECK(deflateInit2(&z, level, Z_DEFLATED, gzip_window_bits, 8, Z_DEFAULT_STRATEGY) ==
               Z_OK);
    ByteSet member(deflateBound(&z, static_cast<uLong>(payload.size())) + 32);
    z.next_in = const_cast<Bytef*>(payload.data());
    z.avail_in = static_cast<uInt>(payload.size());
    z.next_out = member.data();
    z.avail_out = static_cast<uInt>(member.size());
    FUZZ_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
    member.resize(member.size() - z.avail_out);
    deflateEnd(&z);
    return member;
}

// A gzip stream made from the input: one or two members of a payload repeated up to 64 times
// (so that the output runs over many of the decoder's 8192-byte buffers), then maybe cut short
// or with one byte changed.
ByteSet made_stream(FuzzedDataProvider& in) {
    const int level = in.ConsumeIntegralInRange(0, 9);
    const int repeats = in.ConsumeIntegralInRange(1, 64);
    const bool two_members = in.ConsumeBool();
    const int damage = in.ConsumeIntegralInRange(0, 2);
    const std::size_t damage_at = in.ConsumeIntegral<std::uint16_t>();
    const std::uint8_t damage_byte = in.ConsumeIntegral<std::uint8_t>();
    const ByteSet piece = in.ConsumeRemainingBytes<std::uint8_t>();
    ByteSet payload;
    for (int i = 0; i < repeats; ++i) {
        payload.insert(payload.end(), piece.begin(), piece.end());
    }
    ByteSet stream = gzip_member(payload, level);
    if (two_members) {
        const ByteSet second = gzip_member(piece, level);
        stream.insert(stream.end(), second.begin(), second.end());
    }
    if (damage == 1) {
        stream.resize(std::min(stream.size(), damage_at));
    } else if (damage == 2 && !stream.empty()) {
        stream[damage_at % stream.size()] ^= damage_byte;
    }
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const ByteSet compressed =
        in.ConsumeBool() ? made_stream(in) : in.ConsumeRemainingBytes<std::uint8_t>();
    FUZZ_CHECK(gzip_decompress(compressed) == model_inflate(compressed));
    return 0;
}
