// url_host, url_port and url_path on any text: the host is lower-case and holds no "/" (without
// levels) and no ":" (without keep_port); the port has its default when the URL holds no ":";
// the path is "/" or a tail of the URL that begins with "/".
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "http/url_parts.h"
#include "platform/text.h"

using namespace platform;
using namespace http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool main_domain_only = in.ConsumeBool();
    const bool keep_port = in.ConsumeBool();
    const std::optional<int> domain_levels = consume_optional_position(in);
    const Text url = consume_rest_as_text(in);

    const Text host = url_host(url, main_domain_only, keep_port, domain_levels);
    FUZZ_CHECK(to_lower(host) == host);
    FUZZ_CHECK(keep_port || find_text(host, ":") == -1);
    FUZZ_CHECK(domain_levels || find_text(host, "/") == -1);

    const int port = url_port(url);
    if (url.find(':') == Text::npos) {
        FUZZ_CHECK(port == (to_lower(url).starts_with("https") ? 443 : 80));
    }

    const Text path = url_path(url);
    FUZZ_CHECK(path == "/" || (path.starts_with('/') && url.ends_with(path)));
    return 0;
}
