#include "viewer/schedule_request.h"

#include "http/code_page_conversion.h"
#include "http/gzip_inflation.h"
#include "http/http_request.h"
#include "viewer/browser_header_block.h"
#include "viewer/settings.h"
#include "viewer/time_stamp.h"

namespace viewer {

using platform::ByteSet;

Text schedule_by_date_url() {
    const Settings& current = settings();
    return "http://" + current.schedule_service_host +
           ":8073/phone/scheduleByDate.aspx?subversion=3&androidNetworkCache=300&date=2021-02-15"
           "&kind=0&lang=2&umAgent=" +
           current.schedule_um_agent +
           "&ac=42637&lo=zh-cn&appname=android&av=8.8.1&tz=28800&from=1&ballkind=1&version=12"
           "&an=android&appfrom=1";
}

void on_button2_click() {
    // The stamp is made and never sent: the request asks for a fixed date.
    [[maybe_unused]] const Text stamp = unix_time_text();
    Text response_headers;
    ByteSet body = http::http_request({
        .url = schedule_by_date_url(),
        .method = http::method_get,
        .extra_headers = browser_header_block(std::nullopt),
        .response_headers = &response_headers,
    });
    body = http::gzip_decompress(body);
    // The schedule is converted and dropped: nothing shows it.
    [[maybe_unused]] const Text text = http::utf8_to_gbk(body);
}

} // namespace viewer
