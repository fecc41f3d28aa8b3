/*
 * Stands in for the request layer by noting each call's arguments and then answering from
 * `script`, which is read at the time of the call. Calls are recorded even when they are made to
 * fail. HttpSendRequestA sets `sent_`, and reads and header queries succeed only while it is true,
 * so a test has to send first. `read_at_` carries the position in the scripted body from one read
 * to the next.
 */
#include "tests/support/recording_layer.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// Keeps a null pointer distinct from an empty string, and copies the text so that the record does
// not depend on the caller's buffer.
PassedString passed(const char* text) {
    return text == nullptr ? PassedString() : PassedString(text);
}

} // namespace

InternetHandle RecordingLayer::InternetOpenA(const char* agent, std::uint32_t access_type,
                                             const char* proxy, const char* proxy_bypass,
                                             std::uint32_t flags) {
    opens.push_back({passed(agent), access_type, passed(proxy), passed(proxy_bypass), flags});
    return script.fail_open ? 0 : internet_handle;
}

InternetHandle RecordingLayer::InternetConnectA(InternetHandle internet, const char* server_name,
                                                int server_port, const char* user_name,
                                                const char* password, std::uint32_t service,
                                                std::uint32_t flags, std::uintptr_t context) {
    connects.push_back({internet, passed(server_name), server_port, passed(user_name),
                        passed(password), service, flags, context});
    // A null or empty host fails without any script flag; null is tested first because the second
    // test dereferences the pointer.
    const bool no_host = server_name == nullptr || *server_name == '\0';
    return script.fail_connect || no_host ? 0 : connect_handle;
}

InternetHandle RecordingLayer::HttpOpenRequestA(InternetHandle connect, const char* verb,
                                                const char* object_name, const char* version,
                                                const char* referrer,
                                                const char* const* accept_types,
                                                std::uint32_t flags, std::uintptr_t context) {
    open_requests.push_back({connect, passed(verb), passed(object_name), passed(version),
                             passed(referrer), accept_types == nullptr, flags, context});
    return script.fail_open_request ? 0 : request_handle;
}

bool RecordingLayer::HttpSendRequestA(InternetHandle request, const char* headers,
                                      std::uint32_t headers_length, const void* optional,
                                      std::uint32_t optional_length) {
    RecordedSend send{request, std::nullopt, headers_length, std::nullopt, optional_length};
    if (headers != nullptr) {
        // Exactly `headers_length` bytes are copied, with no search for a terminating zero, so the
        // caller must pass the real length.
        send.headers = std::string(headers, headers_length);
    }
    if (optional != nullptr) {
        const auto* bytes = static_cast<const std::uint8_t*>(optional);
        send.body = ByteSet(bytes, bytes + optional_length);
    }
    sends.push_back(std::move(send));
    // The read position is not rewound here, so one layer hands its body out once.
    sent_ = !script.fail_send;
    return sent_;
}

bool RecordingLayer::InternetReadFile(InternetHandle file, void* buffer,
                                      std::uint32_t bytes_to_read, std::uint32_t* bytes_read) {
    std::uint32_t count = 0;
    if (sent_ && read_at_ < script.body.size()) {
        const std::size_t left = script.body.size() - read_at_;
        // With a 10-byte body, pieces of at most 4 and a request for 8, successive reads give 4,
        // 4, 2 and then 0. A successful read of 0 bytes marks the end of the body.
        count = static_cast<std::uint32_t>(
            std::min<std::size_t>({left, bytes_to_read, script.largest_piece}));
        std::memcpy(buffer, script.body.data() + read_at_, count);
        read_at_ += count;
    }
    *bytes_read = count;
    reads.push_back({file, bytes_to_read, count});
    return sent_;
}

bool RecordingLayer::HttpQueryInfoA(InternetHandle request, std::uint32_t info_level, void* buffer,
                                    std::uint32_t* buffer_length, std::uint32_t* index) {
    // The length is recorded before it is overwritten below, as it serves for both input and
    // output.
    queries.push_back({request, info_level, *buffer_length, index == nullptr});
    if (!sent_ || info_level != HTTP_QUERY_RAW_HEADERS_CRLF) {
        return false;
    }
    // The default headers are 19 bytes, so 20 are needed with the zero byte. A 19-byte buffer
    // fails and is told 20; a retry with 20 succeeds and reports 19.
    const std::size_t needed = script.raw_headers.size() + 1;
    if (needed > *buffer_length) {
        *buffer_length = static_cast<std::uint32_t>(needed);
        return false;
    }
    std::memcpy(buffer, script.raw_headers.c_str(), needed);
    *buffer_length = static_cast<std::uint32_t>(script.raw_headers.size());
    return true;
}

bool RecordingLayer::InternetCloseHandle(InternetHandle handle) {
    // Any handle is accepted, repeated ones included, so a double close shows up in `closes`.
    closes.push_back(handle);
    return true;
}
