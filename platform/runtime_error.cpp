#include "platform/runtime_error.h"

#include "platform/types.h"

#include <cstdio>
#include <cstdlib>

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

const Text& text_array_at(const TextArray& items, int index) {
    if (index < 1 || static_cast<std::size_t>(index) > items.size()) {
        runtime_error("array index out of range");
    }
    return items[static_cast<std::size_t>(index) - 1];
}
