#include "platform/gzip_decoder.h"

#define ZLIB_CONST
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <zlib.h>

namespace platform {

namespace {

// zlib's window bits for the gzip container alone, with the largest window.
constexpr int gzip_window_bits = 16 + MAX_WBITS;

// Inflating into a buffer much larger than the caller's spares zlib most of its per-call work
// (the window update, the slow path near the end of the output); the caller takes it in turns.
constexpr std::size_t staging_size = 128 * 1024;

// One inflate stream. zlib's state points back at its z_stream, so the stream never moves.
struct InflateStream {
    z_stream z{};
    bool initialised = false;
    // The last member reached its end; another member may follow it in the input.
    bool member_ended = false;
    std::vector<std::uint8_t> staged = std::vector<std::uint8_t>(staging_size);
    std::size_t staged_begin = 0;
    std::size_t staged_end = 0;
    // The end or the failure that stopped the staging, reported once the staged bytes are out.
    int final_code = decompress_more;

    InflateStream() { initialised = inflateInit2(&z, gzip_window_bits) == Z_OK; }
    ~InflateStream() {
        if (initialised) {
            inflateEnd(&z);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

bool starts_member(const z_stream& z) {
    return z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b;
}

// Goes on through concatenated gzip members, as gzip(1) does; bytes after the last member that
// do not open another one end the stream and stay unconsumed.
int inflate_into_staging(InflateStream& stream, int input_size) {
    z_stream& z = stream.z;
    for (;;) {
        if (stream.member_ended) {
            if (z.avail_in < 2) {
                // The next member's magic may begin at the end of this slice and go on in the next
                // one; only a pass that brings nothing new proves that the stream is over.
                const bool consumed_some = z.avail_in != static_cast<unsigned>(input_size);
                return consumed_some ? decompress_more : decompress_end;
            }
            if (!starts_member(z)) {
                return decompress_end;
            }
            inflateReset(&z);
            stream.member_ended = false;
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            stream.member_ended = true;
            continue;
        }
        if (result == Z_OK || result == Z_BUF_ERROR) {
            // The slice is used up or the staging buffer is full: the caller goes on.
            return decompress_more;
        }
        return result == Z_NEED_DICT ? Z_DATA_ERROR : result;
    }
}

int decompress(InflateStream& stream, const std::uint8_t* input, int input_size,
               std::uint8_t* output, int output_size, int* consumed, int* produced) {
    z_stream& z = stream.z;
    z.next_in = input;
    z.avail_in = static_cast<unsigned>(input_size);
    auto written = std::size_t{0};
    const auto room = static_cast<std::size_t>(output_size);
    int code = decompress_more;
    for (;;) {
        const std::size_t count = std::min(stream.staged_end - stream.staged_begin, room - written);
        std::memcpy(output + written, stream.staged.data() + stream.staged_begin, count);
        written += count;
        stream.staged_begin += count;
        if (stream.staged_begin < stream.staged_end) {
            break;
        }
        if (stream.final_code != decompress_more) {
            code = stream.final_code;
            break;
        }
        if (written == room) {
            break;
        }
        z.next_out = stream.staged.data();
        z.avail_out = static_cast<unsigned>(staging_size);
        stream.final_code = inflate_into_staging(stream, input_size);
        stream.staged_begin = 0;
        stream.staged_end = staging_size - z.avail_out;
        if (stream.staged_end == 0 && stream.final_code == decompress_more) {
            break; // the slice is used up
        }
    }
    *consumed = input_size - static_cast<int>(z.avail_in);
    *produced = static_cast<int>(written);
    return code;
}

class ZlibDecoder final : public GzipDecoder {
  public:
    int InitDecompression() override { return Z_OK; }

    // The creation flag chooses nothing here: the container is always gzip.
    int CreateDecompression(DecompressionContext* context, int /*flags*/) override {
        *context = 0;
        auto stream = std::make_unique<InflateStream>();
        if (!stream->initialised) {
            return Z_MEM_ERROR;
        }
        const std::lock_guard lock(mutex_);
        *context = ++last_context_;
        streams_.emplace(*context, std::move(stream));
        return Z_OK;
    }

    int Decompress(DecompressionContext context, const std::uint8_t* input, int input_size,
                   std::uint8_t* output, int output_size, int* consumed, int* produced) override {
        *consumed = 0;
        *produced = 0;
        InflateStream* stream = find(context);
        if (stream == nullptr || input_size < 0 || output_size < 0 ||
            (input == nullptr && input_size > 0) || output == nullptr) {
            return Z_STREAM_ERROR;
        }
        const int code =
            decompress(*stream, input, input_size, output, output_size, consumed, produced);
        stream->z.next_in = nullptr;
        return code;
    }

    int DestroyDecompression(DecompressionContext context) override {
        const std::lock_guard lock(mutex_);
        return streams_.erase(context) == 1 ? Z_OK : Z_STREAM_ERROR;
    }

  private:
    InflateStream* find(DecompressionContext context) {
        const std::lock_guard lock(mutex_);
        const auto found = streams_.find(context);
        return found == streams_.end() ? nullptr : found->second.get();
    }

    std::mutex mutex_;
    std::map<DecompressionContext, std::unique_ptr<InflateStream>> streams_;
    DecompressionContext last_context_ = 0;
};

ZlibDecoder zlib_decoder;
GzipDecoder* decoder_in_use = &zlib_decoder;

} // namespace

GzipDecoder& gzip_decoder() {
    return *decoder_in_use;
}

void set_gzip_decoder(GzipDecoder* decoder) {
    decoder_in_use = decoder != nullptr ? decoder : &zlib_decoder;
}

} // namespace platform
