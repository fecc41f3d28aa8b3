#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

void report_on_stderr(std::string_view message) {
    std::fprintf(stderr, "runtime error: %.*s\n", static_cast<int>(message.size()), message.data());
}

// The one reporter of the process, as the platform runtime keeps it.
RuntimeErrorReporter reporter = report_on_stderr;

} // namespace

void set_runtime_error_reporter(RuntimeErrorReporter new_reporter) {
    reporter = new_reporter ? new_reporter : report_on_stderr;
}

void runtime_error(std::string_view message) {
    reporter(message);
    std::exit(1);
}

} // namespace platform
