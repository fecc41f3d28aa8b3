// Inflating a 10 MB gzip body: gzip_decompress (8,192-byte slices and buffer) beside zlib's
// inflate in one call into a buffer of the final size.
#include "bench/answer_generator.h"
#include "http/gzip_inflation.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>
#include <zlib.h>

using namespace platform;
using namespace http;

namespace {

// For zlib, 15 is the largest window, 32 KB, and adding 16 selects the gzip header and trailer
// instead of zlib's own.
constexpr int gzip_window_bits = 15 + 16;

struct Body {
    std::string plain;
    ByteSet compressed;
};

// Compresses a generated answer in a single deflate call. deflateBound needs the initialized
// stream and gives a size that is enough for Z_FINISH to complete at once; afterwards the buffer
// shrinks to the bytes really written.
Body make_body() {
    Body body{forecast_answer(40'000), {}};
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip_window_bits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    body.compressed.resize(deflateBound(&stream, body.plain.size()));
    stream.next_in = reinterpret_cast<Bytef*>(body.plain.data());
    stream.avail_in = static_cast<uInt>(body.plain.size());
    stream.next_out = body.compressed.data();
    stream.avail_out = static_cast<uInt>(body.compressed.size());
    deflate(&stream, Z_FINISH);
    body.compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return body;
}

const Body& body() {
    static const Body made = make_body();
    return made;
}

// Counts the inflated bytes, not the compressed ones, for both benchmarks.
void set_speed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body().plain.size()));
}

void ours(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(gzip_decompress(body().compressed));
    }
    set_speed(state);
}

void zlib_peer(benchmark::State& state) {
    // A copy of its own, because next_in takes a pointer to non-const bytes and the shared body is
    // const.
    ByteSet input = body().compressed;
    // Exactly the final size, so that one inflate call with Z_FINISH can reach the end of the
    // stream.
    ByteSet output(body().plain.size());
    for (auto _ : state) {
        // Set up and torn down in each iteration, so the cost of zlib's state is part of the
        // peer's time. The zeroed fields select zlib's default allocator.
        z_stream stream{};
        inflateInit2(&stream, gzip_window_bits);
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        benchmark::DoNotOptimize(inflate(&stream, Z_FINISH));
        inflateEnd(&stream);
        benchmark::ClobberMemory();
    }
    set_speed(state);
}

BENCHMARK(ours)->Name("gzip_decompress.10mb/ours");
BENCHMARK(zlib_peer)->Name("gzip_decompress.10mb/zlib");

} // namespace
