// text_between and text_left_of against the plain searches: a cut of text_between is the part
// of the source that follows the (unescaped) left marker up to the next right marker, and a cut
// of text_left_of is the part before the occurrence that the start chooses.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/text_cutting.h"

using namespace platform;
using namespace http;

namespace {

// The search models take this sequence in a marker for a double quote, and it is matched with
// exact case.
constexpr std::string_view quote_escape = "#\xD2\xFD\xBA\xC5";

// Both markers are unescaped first, so the lengths that count are those of the plain markers. In
// "x[ab]y" with "[" and "]" the left marker is at 2, `after_left` is 3, the right marker is at 5,
// and the cut is the 5 - 3 = 2 bytes "ab".
Text model_text_between(std::string_view source, std::string_view left_marker,
                        std::string_view right_marker, int start, bool ignore_case) {
    const Text left =
        model_replace_text(left_marker, quote_escape, "\"", std::nullopt, std::nullopt, true);
    const Text right =
        model_replace_text(right_marker, quote_escape, "\"", std::nullopt, std::nullopt, true);
    const int left_at = model_find_text(source, left, start, ignore_case);
    if (left_at == -1) {
        return {};
    }
    const long long after_left = left_at + static_cast<long long>(left.size());
    // A left marker that ends the source leaves nothing to cut. Past this test the position fits
    // the int of the next search.
    if (after_left > static_cast<long long>(source.size())) {
        return {};
    }
    const int right_at = model_find_text(source, right, static_cast<int>(after_left), ignore_case);
    // This takes in both the -1 of no occurrence and the 1 that an empty right marker gives.
    if (right_at < after_left) {
        return {};
    }
    return Text(source.substr(static_cast<std::size_t>(after_left - 1),
                              static_cast<std::size_t>(right_at - after_left)));
}

Text model_text_left_of(std::string_view source, std::string_view marker, int start,
                        bool ignore_case) {
    const long long n = static_cast<long long>(source.size());
    int found;
    if (start < 0) {
        // A start of -1 leaves the whole source open, and -k from -2 down shuts out the last k
        // bytes: with 10 bytes, -3 passes 8 on, and the occurrence has to end within the first 7.
        // The value is widened before it is negated because the lowest int has no positive
        // counterpart.
        const long long k = start == -1 ? 0 : -static_cast<long long>(start);
        found = n - k + 1 < 1 ? -1
                              : model_find_text_last(source, marker, static_cast<int>(n - k + 1),
                                                     ignore_case);
    } else {
        found = model_find_text(source, marker, start == 0 ? 1 : start, ignore_case);
    }
    // A marker at 1 has nothing before it and gives the same empty text as one not found.
    return found <= 1 ? Text() : Text(source.substr(0, static_cast<std::size_t>(found - 1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool ignore_case = in.ConsumeBool();
    const int start = consume_position(in);
    const Text left_marker = consume_text(in, 16);
    const Text right_marker = consume_text(in, 16);
    const Text source = consume_rest_as_text(in);

    // Omitted options have to mean start 0 and exact case.
    FUZZ_CHECK(text_between(source, left_marker, right_marker) ==
               model_text_between(source, left_marker, right_marker, 0, false));
    FUZZ_CHECK(text_between(source, left_marker, right_marker, start, ignore_case) ==
               model_text_between(source, left_marker, right_marker, start, ignore_case));
    FUZZ_CHECK(text_left_of(source, left_marker) ==
               model_text_left_of(source, left_marker, 0, false));
    FUZZ_CHECK(text_left_of(source, left_marker, start, ignore_case) ==
               model_text_left_of(source, left_marker, start, ignore_case));
    return 0;
}
