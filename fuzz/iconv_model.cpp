/*
 * Runs one whole string through a single iconv call, on a converter that closes itself when it
 * leaves scope, and answers the complete result or nothing.
 */
#include "fuzz/iconv_model.h"

#include <iconv.h>

namespace {

class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle() {
        if (is_open()) {
            iconv_close(handle_);
        }
    }

    // iconv_open reports failure as the pointer value -1, not null, so the destructor must not
    // close that value.
    bool is_open() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

} // namespace

std::optional<std::string> iconv_convert(const char* to, const char* from, std::string_view input) {
    const IconvHandle converter(to, from);
    if (!converter.is_open()) {
        return std::nullopt;
    }
    std::string source(input);
    // Four bytes out per byte in covers every pair of encodings used here.
    std::string target(4 * source.size() + 4, '\0');
    char* in = source.data();
    char* out = target.data();
    std::size_t in_left = source.size();
    std::size_t out_left = target.size();
    if (iconv(converter.get(), &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
        return std::nullopt;
    }
    // out_left counts the unused bytes: input "ab" gets a 12-byte target, and 2 bytes written
    // leave 10, so 2 remain.
    target.resize(target.size() - out_left);
    return target;
}
