// Cutting a forecast answer into rows of nine fields: the viewer's cutting beside simdjson's
// on-demand parser, a plain std::string_view::find cutter and one memchr pass over the list (the
// limit). Apart from that, the whole job from the UTF-8 answer to the GBK rows: our conversion
// then cutting, beside simdjson's parse with a conversion of each field.
#include "bench/answer_generator.h"
#include "http/code_page_conversion.h"
#include "platform/codepage.h"
#include "viewer/answer_cutting.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(FORECAST_HAVE_SIMDJSON)
#include "bench/simdjson_peer.h"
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
    ByteSet body;
    Text gbk;
};

Answer make_answer(int matches) {
    Answer answer{forecast_answer(matches), {}, {}};
    answer.body.assign(answer.utf8.begin(), answer.utf8.end());
    answer.gbk = utf8_to_gbk(answer.body);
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

// The whole job's figures count the UTF-8 answer's bytes.
void ours_whole_job(benchmark::State& state, const Answer& answer) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(cut_forecast_rows(utf8_to_gbk(answer.body)));
    }
    set_speed(state, answer.utf8.size());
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

// Calls `take(row, field, text)` for the nine fields of each match, the probabilities as their
// raw JSON, into rows reserved for the list's element count as ours reserves for its pieces.
template <typename Take>
std::vector<std::array<std::string, 9>>
simdjson_rows(simdjson::ondemand::parser& parser, const simdjson::padded_string& json, Take take) {
    std::vector<std::array<std::string, 9>> rows;
    auto document = parser.iterate(json);
    auto list = document["Data"]["MatchForecastList"].get_array();
    rows.reserve(list.count_elements());
    for (auto match : list) {
        auto& row = rows.emplace_back();
        take_forecast_fields(
            match.get_object(),
            [&row, &take](std::size_t field, std::string_view text) { take(row[field], text); });
    }
    return rows;
}

// simdjson reads the UTF-8 answer; the byte count is the GBK answer's, as for the others, so
// that the speeds compare the same work.
void simdjson_peer(benchmark::State& state, const Answer& answer) {
    const simdjson::padded_string json(answer.utf8);
    simdjson::ondemand::parser parser;
    const auto copy = [](std::string& cell, std::string_view field) { cell = field; };
    // Compared in UTF-8, since the peer does not convert.
    if (simdjson_rows(parser, json, copy).size() != cut_forecast_rows(answer.gbk).size()) {
        state.SkipWithError("the peer cut other rows");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(simdjson_rows(parser, json, copy));
    }
    set_speed(state, answer.gbk.size());
}

void simdjson_whole_job(benchmark::State& state, const Answer& answer) {
    const simdjson::padded_string json(answer.utf8);
    simdjson::ondemand::parser parser;
    const auto convert = [](std::string& cell, std::string_view field) {
        cell = gbk_from_utf8(field);
    };
    if (simdjson_rows(parser, json, convert) != cut_forecast_rows(answer.gbk)) {
        state.SkipWithError("the peer cut other rows");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(simdjson_rows(parser, json, convert));
    }
    set_speed(state, answer.utf8.size());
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
    const Answer& whole = answers[0].second;
    benchmark::RegisterBenchmark("whole_job.50000_matches/ours", ours_whole_job, whole);
#if defined(FORECAST_HAVE_SIMDJSON)
    benchmark::RegisterBenchmark("whole_job.50000_matches/simdjson", simdjson_whole_job, whole);
#endif
    return true;
}();

} // namespace
