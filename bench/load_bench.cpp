// The load a user waits for: a double click on an issue of the viewer's window (offscreen) loads
// its forecast from a loopback server of the bench's own that holds the answer ready, through the
// conversion, the cutting and the grid, to the first paint after it; at 1,000, 10,000 and 100,000
// matches. Its peer: bare libcurl into a buffer reserved for the answer, simdjson, one insert of
// every row into a table model under a QTableView, and the first paint. Each run also measures,
// in fresh processes of its own, how much the largest load raises the peak resident size above
// the idle window, and writes it into the run's context.
#include "bench/answer_generator.h"
#include "bench/bench_server.h"
#include "bench/qt_bench.h"
#include "bench/simdjson_peer.h"
#include "platform/ui/grid.h"
#include "tests/support/ui/qt_environment.h"
#include "viewer/match_forecast.h"
#include "viewer/ui/handlers.h"
#include "viewer/ui/main_window.h"

#include <QApplication>
#include <QTableView>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

struct Load {
    const char* path;
    int matches;
};

constexpr std::array<Load, 3> loads{{
    {"load.1000_matches", 1'000},
    {"load.10000_matches", 10'000},
    {"load.100000_matches", 100'000},
}};
/// The load whose memory a run measures.
constexpr std::size_t measured_load = loads.size() - 1;
constexpr std::string_view memory_option = "--load_memory=";

// Each load's issue is its match count; the issue list holds them in the order of `loads`, so
// that load i is in row i + 1 of schedule_grid.
std::string form_body(const Load& load) {
    return "HashCode=" + std::to_string(load.matches);
}

std::string issue_list() {
    std::string answer = R"({"Code":0,"Message":"ok","Data":[)";
    for (const Load& load : loads) {
        answer += &load == loads.data() ? "" : ",";
        answer += R"({"Issue":")" + std::to_string(load.matches) +
                  R"(","Dates":"2021-02-13","MatchCount":)" + std::to_string(load.matches) + "}";
    }
    return answer + "]}";
}

const std::map<std::string, std::string>& forecast_answers() {
    static const std::map<std::string, std::string> answers = [] {
        std::map<std::string, std::string> made;
        for (const Load& load : loads) {
            made.emplace(form_body(load), forecast_answer(load.matches));
        }
        return made;
    }();
    return answers;
}

std::size_t answer_size(const Load& load) {
    return forecast_answers().at(form_body(load)).size();
}

BenchServer& service() {
    static BenchServer server(issue_list(), forecast_answers());
    return server;
}

void open_viewer() {
    static const bool opened = [] {
        load_window(main_window_form());
        settle_events();
        return true;
    }();
    (void)opened; // once for the whole run
}

PaintCounter& forecast_paints() {
    static PaintCounter counter(
        unit_widget(forecast_grid)->findChild<QWidget*>("qt_scrollarea_viewport"));
    return counter;
}

// The state before a load: the forecast grid empty and settled, the load's issue focused.
void prepare_ours(std::size_t load) {
    set_unit_property(forecast_grid, UnitProperty::row_count, 1);
    auto* schedule = qobject_cast<QTableView*>(unit_widget(schedule_grid));
    schedule->setCurrentIndex(schedule->model()->index(static_cast<int>(load), 0));
    settle_events();
}

bool load_ours() {
    on_schedule_grid_double_click(0, 0, 0);
    return first_paint(forecast_paints());
}

void ours(benchmark::State& state, std::size_t load) {
    open_viewer();
    for (auto _ : state) {
        state.PauseTiming();
        prepare_ours(load);
        state.ResumeTiming();
        if (!load_ours()) {
            state.SkipWithError("nothing painted");
            return;
        }
    }
    if (get_unit_property(forecast_grid, UnitProperty::row_count) - 1 != loads[load].matches) {
        state.SkipWithError("the grid holds other rows");
    }
    state.counters["rows"] = loads[load].matches;
}

struct PeerView {
    PeerView() : paints(view.viewport()) {
        view.setModel(&model);
        shape_view(view);
    }

    BulkModel model;
    QTableView view;
    PaintCounter paints;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool load_peer(PeerView& peer, const Load& load) {
    const std::string form = form_body(load);
    std::string body;
    body.reserve(answer_size(load) + simdjson::SIMDJSON_PADDING);
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, match_forecast_url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK) {
        return false;
    }
    simdjson::ondemand::parser parser;
    auto document =
        parser.iterate(simdjson::padded_string_view(body.data(), body.size(), body.capacity()));
    simdjson::ondemand::array list = document["Data"]["MatchForecastList"].get_array();
    const std::size_t count = list.count_elements();
    simdjson::ondemand::array_iterator match = list.begin();
    peer.model.insert(count, [&match](BulkModel::Row& row, std::size_t) {
        take_forecast_fields(
            (*match).get_object(), [&row](std::size_t field, std::string_view text) {
                row[field] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            });
        ++match;
    });
    return first_paint(peer.paints);
}

void peer(benchmark::State& state, std::size_t load) {
    PeerView peer;
    for (auto _ : state) {
        state.PauseTiming();
        peer.model.clear();
        settle_events();
        state.ResumeTiming();
        if (!load_peer(peer, loads[load])) {
            state.SkipWithError("the peer's load failed");
            return;
        }
    }
    if (peer.model.rowCount() != loads[load].matches) {
        state.SkipWithError("the peer holds other rows");
    }
    state.counters["rows"] = loads[load].matches;
}

// The kernel's figure from /proc/self/status, in bytes; 0 when it is not there.
long status_bytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1)) * 1024;
        }
    }
    return 0;
}

// Writing 5 to clear_refs starts the peak afresh from the current resident size.
bool reset_peak() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return clear_refs.good();
}

// One load of `measured_load` in this fresh process: prints how much it raised the peak resident
// size above the idle window, in bytes.
int print_load_memory(std::string_view who) {
    std::unique_ptr<PeerView> peer_view;
    if (who == "ours") {
        open_viewer();
        prepare_ours(measured_load);
        forecast_paints();
    } else {
        peer_view = std::make_unique<PeerView>();
    }
    if (!reset_peak()) {
        return 1;
    }
    const long before = status_bytes("VmRSS");
    const bool loaded =
        peer_view != nullptr ? load_peer(*peer_view, loads[measured_load]) : load_ours();
    const long peak = status_bytes("VmHWM");
    if (!loaded) {
        return 1;
    }
    std::printf("%ld\n", peak - before);
    return 0;
}

// Runs this program again in `memory_option` mode and gives what it printed; "" when it failed.
std::string measure_in_child(const std::string& who) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    char program[] = "/proc/self/exe";
    std::string option = std::string(memory_option) + who;
    char* arguments[] = {program, option.data(), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string printed;
    char buffer[64];
    ssize_t got = 0;
    while (spawned && (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    const bool ended = spawned && waitpid(child, &status, 0) == child;
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return printed.substr(0, printed.find('\n'));
}

} // namespace

int main(int argc, char** argv) {
    setenv("FORECAST_SERVICE_HOST", service().host_port().c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const QtTestEnvironment environment;
    QApplication application(argc, argv);
    if (argc == 2 && std::string_view(argv[1]).starts_with(memory_option)) {
        return print_load_memory(std::string_view(argv[1]).substr(memory_option.size()));
    }
    benchmark::Initialize(&argc, argv);
    for (std::size_t load = 0; load < loads.size(); ++load) {
        const std::string path = loads[load].path;
        benchmark::RegisterBenchmark((path + "/ours").c_str(), ours, load)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((path + "/curl_simdjson").c_str(), peer, load)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::AddCustomContext("load_memory.path", loads[measured_load].path);
    benchmark::AddCustomContext("load_memory.answer",
                                std::to_string(answer_size(loads[measured_load])));
    for (const char* who : {"ours", "curl_simdjson"}) {
        benchmark::AddCustomContext(std::string("load_memory.") + who, measure_in_child(who));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
