#include "http/gzip_inflation.h"

#include "platform/gzip_decoder.h"

#include <algorithm>
#include <cstddef>

namespace http {

namespace {

constexpr int slice_size = 8192;
constexpr int output_buffer_size = 8192;
constexpr int creation_flags = 3;

// Owns one decoder context: destroyed explicitly after the last pass, by the destructor only
// when an exception leaves early.
class ContextOwner {
  public:
    explicit ContextOwner(platform::GzipDecoder& decoder) : decoder_(decoder) {
        decoder_.CreateDecompression(&context_, creation_flags);
    }
    ~ContextOwner() {
        if (!destroyed_) {
            destroy();
        }
    }
    ContextOwner(const ContextOwner&) = delete;
    ContextOwner& operator=(const ContextOwner&) = delete;

    platform::DecompressionContext get() const { return context_; }
    void destroy() {
        destroyed_ = true;
        decoder_.DestroyDecompression(context_);
    }

  private:
    platform::GzipDecoder& decoder_;
    platform::DecompressionContext context_ = 0;
    bool destroyed_ = false;
};

// The size that the gzip trailer states (the last four bytes, little-endian), bounded by
// deflate's greatest ratio and by the ceiling: only a hint for the collected output's capacity,
// never trusted for its content, and none for an input that does not open a gzip member.
// Reserving spares the growing output its copies and fresh pages.
std::size_t stated_output_size(const ByteSet& compressed, std::size_t max_output) {
    constexpr std::size_t deflate_greatest_ratio = 1032;
    if (compressed.size() < 4 || compressed[0] != 0x1f || compressed[1] != 0x8b) {
        return 0;
    }
    const std::uint8_t* trailer = compressed.data() + compressed.size() - 4;
    const std::size_t stated = std::size_t{trailer[0]} | std::size_t{trailer[1]} << 8 |
                               std::size_t{trailer[2]} << 16 | std::size_t{trailer[3]} << 24;
    return std::min({stated, compressed.size() * deflate_greatest_ratio, max_output});
}

} // namespace

ByteSet gzip_decompress(const ByteSet& compressed, std::size_t max_output) {
    ByteSet buffer(output_buffer_size, 0);
    platform::GzipDecoder& decoder = platform::gzip_decoder();
    decoder.InitDecompression();
    ContextOwner context(decoder);

    const auto input_length = static_cast<std::ptrdiff_t>(compressed.size());
    std::ptrdiff_t position = 0;
    ByteSet collected;
    collected.reserve(stated_output_size(compressed, max_output));
    int consumed = 0;
    int produced = 0;
    for (;;) {
        // Each slice is a view into the input from the first byte not yet consumed.
        const int slice_length =
            static_cast<int>(std::min<std::ptrdiff_t>(slice_size, input_length - position));
        const std::uint8_t* slice = slice_length > 0 ? compressed.data() + position : nullptr;
        const int code = decoder.Decompress(context.get(), slice, slice_length, buffer.data(),
                                            output_buffer_size, &consumed, &produced);
        // The counts come from outside code; they never reach past the slice or the buffer.
        const int taken = std::clamp(consumed, 0, slice_length);
        const int made = std::clamp(produced, 0, output_buffer_size);
        const auto kept =
            static_cast<int>(std::min<std::size_t>(made, max_output - collected.size()));
        collected.insert(collected.end(), buffer.begin(), buffer.begin() + kept);
        position += taken;
        if (code != platform::decompress_more || kept < made) {
            break;
        }
        // A pass that asks for more but takes and makes nothing would repeat for ever (an empty
        // input, or one that ends before its stream does): what came so far is the result.
        if (taken == 0 && made == 0) {
            break;
        }
    }
    context.destroy();
    return collected;
}

} // namespace http
