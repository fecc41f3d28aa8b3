// Requests on loopback: http_request on the libcurl request layer beside a bare libcurl easy
// handle per request, both against the same small server. A 1 KB GET measures the cost of a
// request; a 100 MB body the cost of carrying the bytes.
#include "bench/bench_server.h"
#include "http/http_request.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <string>

using namespace platform;
using namespace http;

namespace {

constexpr std::size_t small_size = 1024;
constexpr std::size_t large_size = 100 * 1024 * 1024;

BenchServer& small_server() {
    static BenchServer server(std::string(small_size, 'k'));
    return server;
}

BenchServer& large_server() {
    static BenchServer server(std::string(large_size, 'm'));
    return server;
}

void ours(benchmark::State& state, BenchServer& server, std::size_t size) {
    const Text url = server.url("/answer");
    for (auto _ : state) {
        const ByteSet body = http_request({.url = url});
        if (body.size() != size) {
            state.SkipWithError("short body");
            break;
        }
    }
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The peer knows the body's size up front and reserves it, as no general client can.
void curl_peer(benchmark::State& state, BenchServer& server, std::size_t size) {
    const std::string url = server.url("/answer");
    for (auto _ : state) {
        std::string body;
        body.reserve(size);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != size) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
}

// Requests per second are the figure of the small GET, bytes per second that of the body.
void count_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large_size));
}

void get_1k(benchmark::State& state) {
    ours(state, small_server(), small_size);
}
void get_1k_curl(benchmark::State& state) {
    curl_peer(state, small_server(), small_size);
}
void body_100m(benchmark::State& state) {
    ours(state, large_server(), large_size);
    count_bytes(state);
}
void body_100m_curl(benchmark::State& state) {
    curl_peer(state, large_server(), large_size);
    count_bytes(state);
}

BENCHMARK(get_1k)->Name("http_get_1k.loopback/ours")->UseRealTime();
BENCHMARK(get_1k_curl)->Name("http_get_1k.loopback/curl")->UseRealTime();
BENCHMARK(body_100m)
    ->Name("http_body_100m.loopback/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(body_100m_curl)
    ->Name("http_body_100m.loopback/curl")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
