// The sample forecast and schedule services: answer the viewer's requests on loopback from data
// files, so that the viewer has something to show without the outside services. Ends on SIGINT or
// SIGTERM.
#include "tests/support/loopback_server.h"
#include "tools/sample_service/sample_answers.h"
#include "viewer/settings.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

using namespace viewer;

namespace {

struct Options {
    std::string listen = default_forecast_service_host;
    std::string schedule_listen = std::string(default_schedule_service_host) + ":8073";
    std::filesystem::path data = SAMPLE_SERVICE_DATA_DIR;
};

constexpr const char* usage = "usage: sample-service [--listen ADDRESS:PORT] "
                              "[--schedule-listen ADDRESS:PORT] [--data FOLDER]\n";

// The service's requests are a short line and a form of a few bytes.
constexpr RequestLimits request_limits{.head = 16 * 1024, .body = 64 * 1024};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        if (name == "--listen") {
            options.listen = argv[++i];
        } else if (name == "--schedule-listen") {
            options.schedule_listen = argv[++i];
        } else if (name == "--data") {
            options.data = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

/// The server's options for `listen` (ADDRESS:PORT), or nullopt after saying what is wrong.
std::optional<LoopbackServerOptions> server_options(const char* flag, const std::string& listen) {
    const std::size_t colon = listen.rfind(':');
    const char* wrong = nullptr;
    std::uint16_t port = 0;
    if (colon == std::string::npos) {
        wrong = "not ADDRESS:PORT";
    } else {
        const char* digits = listen.c_str() + colon + 1;
        const char* end = listen.c_str() + listen.size();
        const auto [stop, error] = std::from_chars(digits, end, port);
        if (digits == end || error != std::errc() || stop != end) {
            wrong = "the port is not a number from 0 to 65535";
        }
    }
    if (wrong != nullptr) {
        std::fprintf(stderr, "sample-service: %s %s: %s\n", flag, listen.c_str(), wrong);
        return std::nullopt;
    }
    // Requests are answered, not kept: the service runs for as long as its user wants.
    return LoopbackServerOptions{.address = listen.substr(0, colon),
                                 .port = port,
                                 .limits = request_limits,
                                 .record = false};
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const auto forecast_options = server_options("--listen", options.listen);
    const auto schedule_options = server_options("--schedule-listen", options.schedule_listen);
    if (!forecast_options || !schedule_options) {
        return 2;
    }
    // Blocked before the servers' threads start, so that the signals come to sigwait below.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    try {
        const auto answer = [data = options.data](const RecordedRequest& request) {
            return sample_answer(request, data);
        };
        LoopbackServer forecast(*forecast_options);
        forecast.set_handler(answer);
        LoopbackServer schedule(*schedule_options);
        schedule.set_handler(answer);
        std::printf("sample service on http://%s and http://%s, answers from %s\n",
                    forecast.host_port().c_str(), schedule.host_port().c_str(),
                    options.data.c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sample-service: %s\n", error.what());
        return 1;
    }
    return 0;
}
