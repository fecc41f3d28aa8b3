// How much loading a 50,000-match answer (conversion to GBK, then the cutting into rows) raises
// the peak resident size, against the answer's size.
#include "bench/answer_generator.h"
#include "http/code_page_conversion.h"
#include "viewer/answer_cutting.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace platform;
using namespace http;
using namespace viewer;

namespace {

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

// Writing 5 to clear_refs starts the peak afresh from the current resident size, so that the
// answer's making does not hide the load's own peak.
bool reset_peak() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return clear_refs.good();
}

} // namespace

int main() {
    const std::string utf8 = forecast_answer(50'000);
    const ByteSet answer(utf8.begin(), utf8.end());
    const bool fresh_peak = reset_peak();
    const long before = fresh_peak ? status_bytes("VmRSS") : status_bytes("VmHWM");
    const Text gbk = utf8_to_gbk(answer);
    const auto rows = cut_forecast_rows(gbk);
    const long peak = status_bytes("VmHWM");
    const double ratio = static_cast<double>(peak - before) / static_cast<double>(answer.size());
    std::printf("memory: loading a %zu-byte answer (%zu rows) raises the peak resident size by "
                "%.1f MB, %.2fx the answer (goal: at most 4x)%s\n",
                answer.size(), rows.size(), static_cast<double>(peak - before) / 1e6, ratio,
                fresh_peak ? "" : " [peak not reset: an upper bound]");
    return 0;
}
