// Searches that must stay linear on large inputs: the case-insensitive find_text beside the
// case-sensitive one and glibc's strcasestr, and merge_cookies beside splitting its two lists.
#include "bench/answer_generator.h"
#include "http/code_page_conversion.h"
#include "http/cookies.h"
#include "platform/text.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

using namespace platform;
using namespace http;

namespace {

struct Search {
    Text text;
    Text marker;
};

// A GBK forecast answer of about 12 MB searched for its own last kilobyte, written in upper case
// where the answer has lower case letters.
Search answer_search() {
    const std::string utf8 = forecast_answer(50'000);
    Search search{utf8_to_gbk(ByteSet(utf8.begin(), utf8.end())), {}};
    search.marker = to_upper(search.text.substr(search.text.size() - 1024));
    return search;
}

// 10 MB of "a" and a marker of 1023 "a" and a "b" at its end: every position begins a near-match.
Search repeats_search() {
    Search search{Text(10'000'000, 'a'), Text(1023, 'a') + "b"};
    search.text += search.marker;
    return search;
}

void set_speed(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ours(benchmark::State& state, const Search& search) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_text(search.text, search.marker, 1, true));
    }
    set_speed(state, search.text.size());
}

void case_sensitive(benchmark::State& state, const Search& search) {
    const Text marker = search.text.substr(search.text.size() - search.marker.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_text(search.text, marker));
    }
    set_speed(state, search.text.size());
}

void strcasestr_peer(benchmark::State& state, const Search& search) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(strcasestr(search.text.c_str(), search.marker.c_str()));
    }
    set_speed(state, search.text.size());
}

struct Lists {
    Text sent;
    Text received;
};

// 8,000 pairs a side, no name on both: each sent pair's name is looked for among all the others.
Lists cookie_lists() {
    Lists lists;
    for (int i = 0; i < 8'000; ++i) {
        lists.sent +=
            (i > 0 ? "; sent" : "sent") + std::to_string(i) + "=value" + std::to_string(i);
        lists.received +=
            (i > 0 ? "; got" : "got") + std::to_string(i) + "=value" + std::to_string(i);
    }
    return lists;
}

void merge(benchmark::State& state, const Lists& lists) {
    for (auto _ : state) {
        Text sent = lists.sent;
        Text received = lists.received;
        benchmark::DoNotOptimize(merge_cookies(&sent, &received));
    }
    set_speed(state, lists.sent.size() + lists.received.size());
}

void split_lists(benchmark::State& state, const Lists& lists) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(split_text(lists.sent, "; "));
        benchmark::DoNotOptimize(split_text(lists.received, "; "));
    }
    set_speed(state, lists.sent.size() + lists.received.size());
}

const bool registered = [] {
    static const Search answer = answer_search();
    static const Search repeats = repeats_search();
    for (const auto& [path, search] : {std::pair{"find_text_ignoring_case.answer", &answer},
                                       std::pair{"find_text_ignoring_case.repeats", &repeats}}) {
        const std::string name(path);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, *search);
        benchmark::RegisterBenchmark((name + "/case_sensitive").c_str(), case_sensitive, *search);
        benchmark::RegisterBenchmark((name + "/strcasestr").c_str(), strcasestr_peer, *search);
    }
    static const Lists lists = cookie_lists();
    benchmark::RegisterBenchmark("merge_cookies.8000_pairs/ours", merge, lists);
    benchmark::RegisterBenchmark("merge_cookies.8000_pairs/split_text", split_lists, lists);
    return true;
}();

} // namespace
