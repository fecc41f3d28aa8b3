// The gzip decoder: gzip.dll's four decompression calls on zlib's inflate.
//
// They sit behind an interface that a test can replace with a scripted decoder.
#pragma once

#include <cstdint>

namespace platform {

using DecompressionContext = std::uintptr_t; ///< 0 is no context.

/// What `Decompress` returns: 0 while the stream goes on, a positive code at its end, a negative
/// one on an error.
constexpr int decompress_more = 0;
constexpr int decompress_end = 1;

class GzipDecoder {
  public:
    virtual ~GzipDecoder() = default;

    virtual int InitDecompression() = 0;
    /// Fills *context with a new decoder context that lives until `DestroyDecompression`;
    /// leaves 0 there and gives a negative code when none can be made.
    virtual int CreateDecompression(DecompressionContext* context, int flags) = 0;
    /// Feeds up to `input_size` bytes (input may be null when the size is 0) and writes at most
    /// `output_size` bytes at the start of `output`; *consumed and *produced receive the counts.
    /// The context keeps the stream's state from pass to pass.
    virtual int Decompress(DecompressionContext context, const std::uint8_t* input, int input_size,
                           std::uint8_t* output, int output_size, int* consumed, int* produced) = 0;
    virtual int DestroyDecompression(DecompressionContext context) = 0;
};

/// The decoder in use: the zlib decoder unless a test has put another in its place.
GzipDecoder& gzip_decoder();
/// Puts `decoder` in place of the zlib decoder; null puts the zlib decoder back.
void set_gzip_decoder(GzipDecoder* decoder);

} // namespace platform
