// The sample forecast service: answers the viewer's requests on loopback from data files, so
// that the viewer has something to show without the outside services. Ends on SIGINT or SIGTERM.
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

namespace {

struct Options {
    std::string listen = default_forecast_service_host;
    std::filesystem::path data = SAMPLE_SERVICE_DATA_DIR;
};

constexpr const char* usage = "usage: sample-service [--listen ADDRESS:PORT] [--data FOLDER]\n";

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        if (name == "--listen") {
            options.listen = argv[++i];
        } else if (name == "--data") {
            options.data = argv[++i];
        } else {
            return false;
        }
    }
    return options.listen.find(':') != std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::size_t colon = options.listen.rfind(':');
    LoopbackServerOptions where;
    where.address = options.listen.substr(0, colon);
    where.port = static_cast<std::uint16_t>(std::stoi(options.listen.substr(colon + 1)));

    // Blocked before the server's thread starts, so that the signals come to sigwait below.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    try {
        LoopbackServer server(where);
        server.set_handler([data = options.data](const RecordedRequest& request) {
            return sample_answer(request, data);
        });
        std::printf("sample service on http://%s, answers from %s\n", server.host_port().c_str(),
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
