#include "http/text_cutting.h"

#include "platform/text.h"

namespace http {

namespace {

// "#引号" in GBK: the escape by which a marker spells a double quote.
constexpr std::string_view quote_escape = "#\xD2\xFD\xBA\xC5";

// A marker with its quote escapes replaced; one without any is viewed in place, not copied,
// since the answers are cut with many such calls.
class Marker {
  public:
    explicit Marker(std::string_view marker) : text_(marker) {
        if (marker.find(quote_escape) != std::string_view::npos) {
            replaced_ = platform::replace_text(marker, quote_escape, "\"");
            text_ = replaced_;
        }
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    std::string_view text() const { return text_; }

  private:
    Text replaced_;
    std::string_view text_;
};

} // namespace

Text text_between(std::string_view source, std::string_view left_marker,
                  std::string_view right_marker, int start, bool ignore_case) {
    const Marker left_cut(left_marker);
    const Marker right_cut(right_marker);
    const std::string_view left = left_cut.text();
    const std::string_view right = right_cut.text();
    const int left_at = platform::find_text(source, left, start, ignore_case);
    if (left_at == -1) {
        return {};
    }
    const int after_left = left_at + platform::text_byte_length(left);
    const int right_at = platform::find_text(source, right, after_left, ignore_case);
    if (right_at == -1) {
        return {};
    }
    return platform::text_mid(source, after_left, right_at - after_left);
}

Text text_left_of(std::string_view source, std::string_view marker, int start, bool ignore_case) {
    const int n = platform::text_byte_length(source);
    int found;
    if (start < 0) {
        // Negated in a wider type: the negation of the lowest int does not fit an int.
        const long long k = start == -1 ? 0 : -static_cast<long long>(start);
        found = platform::find_text_last(source, marker, static_cast<int>(n - k + 1), ignore_case);
    } else {
        found = platform::find_text(source, marker, start == 0 ? 1 : start, ignore_case);
    }
    if (found == -1) {
        return {};
    }
    return platform::text_left(source, found - 1);
}

} // namespace http
