// The sample forecast and schedule services: answer the viewer's requests on loopback from data
// files, so that the viewer has something to show without the outside services. Ends on SIGINT or
// SIGTERM.
#include "tests/support/loopback_server.h"
#include "tools/sample_service/sample_answers.h"
#include "viewer/settings.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

using namespace viewer;

namespace {

struct Options {
    std::string listen = default_forecast_service_host;
    std::string schedule_listen = std::string(default_schedule_service_host) + ":8073";
    std::filesystem::path data = SAMPLE_SERVICE_DATA_DIR;
};

constexpr const char* usage = "usage: sample-service [--listen ADDRESS:PORT] "
                              "[--schedule-listen ADDRESS:PORT] [--data FOLDER]\n";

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
    return options.listen.find(':') != std::string::npos &&
           options.schedule_listen.find(':') != std::string::npos;
}

LoopbackServerOptions address_of(const std::string& listen) {
    const std::size_t colon = listen.rfind(':');
    LoopbackServerOptions where;
    where.address = listen.substr(0, colon);
    where.port = static_cast<std::uint16_t>(std::stoi(listen.substr(colon + 1)));
    return where;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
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
        LoopbackServer forecast(address_of(options.listen));
        forecast.set_handler(answer);
        LoopbackServer schedule(address_of(options.schedule_listen));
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
