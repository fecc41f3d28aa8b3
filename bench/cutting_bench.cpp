// Cutting a forecast answer into rows of nine fields: the viewer's cutting beside simdjson's
// on-demand parser, a plain std::string_view::find cutter and one memchr pass over the list (the
// limit).
#include "bench/answer_generator.h"
#include "http/code_page_conversion.h"
#include "viewer/answer_cutting.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(FORECAST_HAVE_SIMDJSON)
#include <simdjson.h>
#endif

using namespace platform;
using namespace http;
using namespace viewer;

namespace {

struct FieldMarkers {
    std::string_view start;
    std::string_view stop;
};

constexpr std::array<FieldMarkers, 9> forecast_field_markers{{
    {"TournamentName\":\"", "\",\""},
    {"MatchTime\":\"", "\",\""},
    {"HomeTeamName\":\"", "\",\""},
    {"ScoreFull\":\"", "\",\""},
    {"AwayTeamName\":\"", "\",\""},
    {"StartLevel\":\"", "\",\""},
    {"WinProbability\":", ","},
    {"DrawProbability\":", ","},
    {"LossProbability\":", ","},
}};

struct Answer {
    std::string utf8;
    Text gbk;
};

Answer make_answer(int matches) {
    Answer answer{forecast_answer(matches), {}};
    answer.gbk = utf8_to_gbk(ByteSet(answer.utf8.begin(), answer.utf8.end()));
    return answer;
}

void set_speed(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ours(benchmark::State& state, const Answer& answer) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(cut_forecast_rows(answer.gbk));
    }
    set_speed(state, answer.gbk.size());
}

std::string_view between(std::string_view text, std::string_view left, std::string_view right) {
    const std::size_t start = text.find(left);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t from = start + left.size();
    const std::size_t stop = text.find(right, from);
    return stop == std::string_view::npos ? std::string_view{} : text.substr(from, stop - from);
}

// The same markers with std::string_view::find, blind to double-byte characters.
void find_cutter(benchmark::State& state, const Answer& answer) {
    for (auto _ : state) {
        const std::string_view list = between(answer.gbk, "MatchForecastList\":[", "]");
        std::vector<std::array<std::string, 9>> rows;
        std::size_t from = 0;
        while (from < list.size()) {
            const std::size_t end = list.find("},", from);
            const std::string_view piece =
                list.substr(from, end == std::string_view::npos ? end : end - from);
            auto& row = rows.emplace_back();
            for (std::size_t field = 0; field < row.size(); ++field) {
                row[field] = between(piece, forecast_field_markers[field].start,
                                     forecast_field_markers[field].stop);
            }
            from = end == std::string_view::npos ? list.size() : end + 2;
        }
        benchmark::DoNotOptimize(rows);
    }
    set_speed(state, answer.gbk.size());
}

void memchr_limit(benchmark::State& state, const Answer& answer) {
    for (auto _ : state) {
        std::size_t braces = 0;
        const char* p = answer.gbk.data();
        const char* end = p + answer.gbk.size();
        while ((p = static_cast<const char*>(
                    std::memchr(p, '}', static_cast<std::size_t>(end - p)))) != nullptr) {
            ++braces;
            ++p;
        }
        benchmark::DoNotOptimize(braces);
    }
    set_speed(state, answer.gbk.size());
}

#if defined(FORECAST_HAVE_SIMDJSON)
// simdjson reads the UTF-8 answer; the byte count is the GBK answer's, as for the others, so
// that the speeds compare the same work.
void simdjson_peer(benchmark::State& state, const Answer& answer) {
    const simdjson::padded_string json(answer.utf8);
    simdjson::ondemand::parser parser;
    constexpr std::array<const char*, 9> keys{
        "TournamentName", "MatchTime",      "HomeTeamName",    "ScoreFull",      "AwayTeamName",
        "StartLevel",     "WinProbability", "DrawProbability", "LossProbability"};
    for (auto _ : state) {
        std::vector<std::array<std::string, 9>> rows;
        auto document = parser.iterate(json);
        for (auto match : document["Data"]["MatchForecastList"].get_array()) {
            auto& row = rows.emplace_back();
            auto object = match.get_object();
            for (std::size_t field = 0; field < 6; ++field) {
                row[field] = std::string_view(object[keys[field]].get_string());
            }
            for (std::size_t field = 6; field < 9; ++field) {
                row[field] = std::string_view(object[keys[field]].raw_json_token());
            }
        }
        benchmark::DoNotOptimize(rows);
    }
    set_speed(state, answer.gbk.size());
}
#endif

const bool registered = [] {
    static const std::array<std::pair<const char*, Answer>, 2> answers{
        {{"cut_rows.50000_matches", make_answer(50'000)},
         {"cut_rows.1000_matches", make_answer(1'000)}}};
    for (const auto& [path, answer] : answers) {
        const std::string name(path);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, answer);
#if defined(FORECAST_HAVE_SIMDJSON)
        benchmark::RegisterBenchmark((name + "/simdjson").c_str(), simdjson_peer, answer);
#endif
        benchmark::RegisterBenchmark((name + "/find").c_str(), find_cutter, answer);
        benchmark::RegisterBenchmark((name + "/memchr").c_str(), memchr_limit, answer);
    }
    return true;
}();

} // namespace
