/*
 * Implements a request layer that forwards its calls to the layer it replaced and runs a callback
 * just before each send. Handles come from that inner layer and go back to it untouched, so code
 * under test can open, send, read and close as if the watch were absent. Results are returned
 * unchanged as well.
 */
#include "tests/support/send_watch.h"

#include <utility>

using namespace platform;

// Members initialise in the order the class declares them, so `swap_` must stay ahead of `inner_`,
// which reads the replaced layer from it. The swap already publishes this object before the other
// two members are set, so no request may run until construction ends.
SendWatch::SendWatch(std::function<void()> at_send)
    : swap_(*this), inner_(swap_.previous()), at_send_(std::move(at_send)) {}

InternetHandle SendWatch::InternetOpenA(const char* agent, std::uint32_t access_type,
                                        const char* proxy, const char* proxy_bypass,
                                        std::uint32_t flags) {
    return inner_.InternetOpenA(agent, access_type, proxy, proxy_bypass, flags);
}

InternetHandle SendWatch::InternetConnectA(InternetHandle internet, const char* server_name,
                                           int server_port, const char* user_name,
                                           const char* password, std::uint32_t service,
                                           std::uint32_t flags, std::uintptr_t context) {
    return inner_.InternetConnectA(internet, server_name, server_port, user_name, password, service,
                                   flags, context);
}

InternetHandle SendWatch::HttpOpenRequestA(InternetHandle connect, const char* verb,
                                           const char* object_name, const char* version,
                                           const char* referrer, const char* const* accept_types,
                                           std::uint32_t flags, std::uintptr_t context) {
    return inner_.HttpOpenRequestA(connect, verb, object_name, version, referrer, accept_types,
                                   flags, context);
}

bool SendWatch::HttpSendRequestA(InternetHandle request, const char* headers,
                                 std::uint32_t headers_length, const void* optional,
                                 std::uint32_t optional_length) {
    // Runs before the request is forwarded, so the probe sees the state from before the send. If
    // it throws, the inner layer never gets the call.
    at_send_();
    return inner_.HttpSendRequestA(request, headers, headers_length, optional, optional_length);
}

bool SendWatch::InternetReadFile(InternetHandle file, void* buffer, std::uint32_t bytes_to_read,
                                 std::uint32_t* bytes_read) {
    return inner_.InternetReadFile(file, buffer, bytes_to_read, bytes_read);
}

bool SendWatch::HttpQueryInfoA(InternetHandle request, std::uint32_t info_level, void* buffer,
                               std::uint32_t* buffer_length, std::uint32_t* index) {
    return inner_.HttpQueryInfoA(request, info_level, buffer, buffer_length, index);
}

bool SendWatch::InternetCloseHandle(InternetHandle handle) {
    return inner_.InternetCloseHandle(handle);
}
