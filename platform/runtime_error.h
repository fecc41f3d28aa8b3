// The platform's runtime error: a violation of the platform's own rules ends the program.
#pragma once

#include <string_view>

namespace platform {

/// Shows `message` (UTF-8) through the installed reporter and ends the program with exit code 1.
[[noreturn]] void runtime_error(std::string_view message);

using RuntimeErrorReporter = void (*)(std::string_view message);

/// Replaces the reporter (by default a line on standard error); the window runtime installs a
/// message box. The reporter shows the message only: the program ends after it returns.
void set_runtime_error_reporter(RuntimeErrorReporter reporter);

} // namespace platform
