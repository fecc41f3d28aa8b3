// UTF-8 answers to GBK texts: utf8_to_gbk beside glibc's iconv and beside a plain copy.
#include "bench/answer_generator.h"
#include "http/code_page_conversion.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using namespace http;

namespace {

struct Input {
    const char* name;
    std::string bytes;
};

// Made at the first call, which comes from the registration below, and kept for the whole run.
const std::vector<Input>& inputs() {
    static const std::vector<Input> all{{"answer", forecast_answer(50'000)},
                                        {"half_chinese", half_chinese_text(4'000'000)}};
    return all;
}

// All three benchmarks count the UTF-8 input's bytes, so their speeds compare directly even though
// the GBK output is shorter.
void set_speed(benchmark::State& state, const std::string& input) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void ours(benchmark::State& state, const std::string& input) {
    // Copied before the loop, so that only the conversion is timed.
    const ByteSet source(input.begin(), input.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(utf8_to_gbk(source));
    }
    set_speed(state, input);
}

// One iconv call over the whole input into a buffer made once, which favours the peer.
void iconv_peer(benchmark::State& state, const std::string& input) {
    const iconv_t converter = iconv_open("CP936", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert UTF-8 to CP936");
    }
    std::string source = input;
    // The input's size is enough: CP936 needs one byte for an ASCII character and at most two for
    // one that takes two or three in UTF-8.
    std::string target(input.size(), '\0');
    for (auto _ : state) {
        // iconv moves both pointers and lowers both counts, so each iteration must set them anew.
        char* in = source.data();
        char* out = target.data();
        std::size_t in_left = source.size();
        std::size_t out_left = target.size();
        // The call without buffers puts the converter back into its initial state, so that no
        // iteration depends on the one before.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        iconv(converter, &in, &in_left, &out, &out_left);
        benchmark::DoNotOptimize(out);
        // Makes the compiler treat the target's bytes as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    iconv_close(converter);
    set_speed(state, input);
}

void memcpy_limit(benchmark::State& state, const std::string& input) {
    std::string target(input.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), input.data(), input.size());
        benchmark::ClobberMemory();
    }
    set_speed(state, input);
}

// The initializer runs before main and registers the benchmarks as a side effect, under names such
// as "utf8_to_gbk.answer/ours".
const bool registered = [] {
    for (const Input& input : inputs()) {
        const std::string path = std::string("utf8_to_gbk.") + input.name;
        benchmark::RegisterBenchmark((path + "/ours").c_str(), ours, input.bytes);
        benchmark::RegisterBenchmark((path + "/iconv").c_str(), iconv_peer, input.bytes);
        benchmark::RegisterBenchmark((path + "/memcpy").c_str(), memcpy_limit, input.bytes);
    }
    return true;
}();

} // namespace
