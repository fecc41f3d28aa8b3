#include "tests/support/unresolvable_host.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The tests of an unresolvable host prove something only if libcurl takes the name and fails it at
// the resolver, not earlier as a malformed URL.
TEST(UnresolvableHost, LibcurlFailsItAsAHostThatDoesNotResolve) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    ASSERT_NE(curl, nullptr);
    const std::string url = "http://" + unresolvable_host + "/";
    ASSERT_EQ(curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str()), CURLE_OK);
    ASSERT_EQ(curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*"), CURLE_OK);

    EXPECT_EQ(curl_easy_perform(curl.get()), CURLE_COULDNT_RESOLVE_HOST);
}

} // namespace
