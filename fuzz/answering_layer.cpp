/*
 * Plays back a canned HTTP exchange: the opening and sending calls record arguments in the public
 * fields and return fixed non-zero handles, and the query and read calls serve the headers and
 * body given at construction. Handles passed in are ignored. The body position only moves forward
 * and no new request resets it, so one object serves its body once.
 */
#include "fuzz/answering_layer.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// An empty string stays distinct from null; the test also keeps a null pointer out of
// std::string's constructor.
PassedText passed(const char* text) {
    return text ? PassedText(text) : std::nullopt;
}

} // namespace

AnsweringLayer::AnsweringLayer(std::string raw_headers, ByteSet body)
    : raw_headers_(std::move(raw_headers)), body_(std::move(body)) {}

InternetHandle AnsweringLayer::InternetOpenA(const char* agent_text, std::uint32_t access,
                                             const char* proxy_text, const char*, std::uint32_t) {
    agent = passed(agent_text);
    access_type = access;
    proxy = passed(proxy_text);
    return 1;
}

InternetHandle AnsweringLayer::InternetConnectA(InternetHandle, const char*, int, const char*,
                                                const char*, std::uint32_t, std::uint32_t,
                                                std::uintptr_t) {
    return 2;
}

InternetHandle AnsweringLayer::HttpOpenRequestA(InternetHandle, const char* verb_text, const char*,
                                                const char*, const char*, const char* const*,
                                                std::uint32_t flags, std::uintptr_t) {
    verb = passed(verb_text);
    request_flags = flags;
    return 3;
}

bool AnsweringLayer::HttpSendRequestA(InternetHandle, const char* headers_text,
                                      std::uint32_t headers_length, const void* optional,
                                      std::uint32_t optional_length) {
    headers = headers_text ? PassedText(std::string(headers_text, headers_length)) : std::nullopt;
    // A null pointer leaves the field as it was, while a non-null one with length 0 records an
    // empty body.
    if (optional) {
        const auto* bytes = static_cast<const std::uint8_t*>(optional);
        body_sent = ByteSet(bytes, bytes + optional_length);
    }
    return true;
}

bool AnsweringLayer::InternetReadFile(InternetHandle, void* buffer, std::uint32_t bytes_to_read,
                                      std::uint32_t* bytes_read) {
    // The position never passes the body's size, so the subtraction cannot wrap. A 10-byte body
    // read 4 at a time gives 4, 4, 2, then 0, still returning true: the zero count marks the end.
    const std::size_t count = std::min<std::size_t>(bytes_to_read, body_.size() - read_);
    if (count > 0) {
        std::memcpy(buffer, body_.data() + read_, count);
    }
    read_ += count;
    *bytes_read = static_cast<std::uint32_t>(count);
    return true;
}

bool AnsweringLayer::HttpQueryInfoA(InternetHandle, std::uint32_t, void* buffer,
                                    std::uint32_t* buffer_length, std::uint32_t*) {
    // The length reported on failure includes the terminator, the one on success does not: 20
    // bytes of headers need a buffer of 21 and then report 20.
    if (*buffer_length < raw_headers_.size() + 1) {
        *buffer_length = static_cast<std::uint32_t>(raw_headers_.size() + 1);
        return false;
    }
    std::memcpy(buffer, raw_headers_.c_str(), raw_headers_.size() + 1);
    *buffer_length = static_cast<std::uint32_t>(raw_headers_.size());
    return true;
}

bool AnsweringLayer::InternetCloseHandle(InternetHandle) {
    return true;
}

LayerInPlace::LayerInPlace(RequestLayer& layer) {
    set_request_layer(&layer);
}

LayerInPlace::~LayerInPlace() {
    // Null rather than the layer that was in place before, so nested objects would not restore the
    // outer one.
    set_request_layer(nullptr);
}
