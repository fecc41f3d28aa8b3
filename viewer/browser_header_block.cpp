/*
 * Builds the header lines that the viewer's requests share, as one string in a fixed order.
 */
#include "viewer/browser_header_block.h"

#include "platform/text.h"
#include "viewer/settings.h"

namespace viewer {

Text browser_header_block(std::optional<int> body_length) {
    const Text& origin = settings().forecast_site_origin;
    Text block = "Connection: keep-alive\r\n";
    // Tests whether a length was given, not its value: 0 still writes "Content-Length: 0", and
    // nullopt leaves the line out.
    if (body_length) {
        block += "Content-Length: " + platform::to_text(*body_length) + "\r\n";
    }
    block += "Accept: text/plain, */*; q=0.01\r\n";
    block += "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
             "like Gecko) Chrome/91.0.4472.164 Safari/537.36 Edg/91.0.864.71\r\n";
    block += "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n";
    block += "Origin: " + origin + "\r\n";
    // The "/" is added here, so an origin setting that already ended in one would give "//".
    block += "Referer: " + origin + "/\r\n";
    block += "Accept-Encoding: gzip, deflate\r\n";
    block += "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6\r\n";
    return block;
}

} // namespace viewer
