// Start-up to the window shown: the viewer (its window loads the issue list from loopback before
// it is shown) beside a minimal Qt Widgets program that makes the same request and shows one
// label with the window's caption. Each run execs startup_probe and waits for the byte it writes
// once its window is exposed and painted.
#include "bench/answer_generator.h"
#include "bench/bench_server.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

BenchServer& issue_server() {
    static BenchServer server(issue_answer(20));
    return server;
}

// True when the probe said its window was shown; its exit is waited for outside the figure.
pid_t run_probe(const char* mode) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    char program[] = STARTUP_PROBE;
    std::string mode_argument = mode;
    char* arguments[] = {program, mode_argument.data(), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    char shown = 0;
    const bool said = spawned && read(pipe_ends[0], &shown, 1) == 1;
    close(pipe_ends[0]);
    return spawned && said ? child : 0;
}

void probe(benchmark::State& state, const char* mode) {
    setenv("FORECAST_SERVICE_HOST", issue_server().host_port().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    for (auto _ : state) {
        const pid_t child = run_probe(mode);
        state.PauseTiming();
        if (child != 0) {
            waitpid(child, nullptr, 0);
        }
        state.ResumeTiming();
        if (child == 0) {
            state.SkipWithError("the probe showed no window");
            break;
        }
    }
}

void ours(benchmark::State& state) {
    probe(state, "viewer");
}

void minimal_qt(benchmark::State& state) {
    probe(state, "minimal");
}

BENCHMARK(ours)->Name("startup.window_shown/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(minimal_qt)
    ->Name("startup.window_shown/minimal_qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
