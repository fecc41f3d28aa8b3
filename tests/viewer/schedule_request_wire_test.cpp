#include "platform/gzip_decoder.h"
#include "tests/support/gzip_data.h"
#include "tests/support/loopback_server.h"
#include "tests/support/seam_swap.h"
#include "viewer/schedule_request.h"
#include "viewer/settings.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace viewer;

namespace {

// The zlib decoder with a record of the bytes it was handed and the bytes it made.
class RecordingDecoder final : public GzipDecoder {
  public:
    RecordingDecoder() = default;

    int InitDecompression() override { return inner_.InitDecompression(); }
    int CreateDecompression(DecompressionContext* context, int flags) override {
        return inner_.CreateDecompression(context, flags);
    }
    int Decompress(DecompressionContext context, const std::uint8_t* input, int input_size,
                   std::uint8_t* output, int output_size, int* consumed, int* produced) override {
        const int code =
            inner_.Decompress(context, input, input_size, output, output_size, consumed, produced);
        fed.insert(fed.end(), input, input + *consumed);
        made.insert(made.end(), output, output + *produced);
        return code;
    }
    int DestroyDecompression(DecompressionContext context) override {
        return inner_.DestroyDecompression(context);
    }

    ByteSet fed;
    ByteSet made;

  private:
    GzipDecoderSwap swap_{*this};
    GzipDecoder& inner_ = swap_.previous();
};

// A schedule service on the port that the request always names, at a loopback address of this
// run's own (made from the process id, the next one when it is taken), so that runs side by
// side and a demo's service on the default host never meet. Named in SCHEDULE_SERVICE_HOST.
std::unique_ptr<LoopbackServer> own_schedule_service() {
    const auto pid = static_cast<unsigned>(getpid());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = pid + attempt * 40009;
        const std::string address = "127." + std::to_string(1 + n / 65536 % 254) + "." +
                                    std::to_string(n / 256 % 256) + "." +
                                    std::to_string(1 + n % 254);
        try {
            auto server = std::make_unique<LoopbackServer>(
                LoopbackServerOptions{.address = address, .port = 8073});
            setenv("SCHEDULE_SERVICE_HOST", address.c_str(), 1);
            return server;
        } catch (const std::system_error&) {
        }
    }
    return nullptr;
}

TEST(OnButton2Click, FetchesTheFixedDatesScheduleAndInflatesIt) {
    const std::unique_ptr<LoopbackServer> service = own_schedule_service();
    ASSERT_NE(service, nullptr) << "no loopback address was free on port 8073";
    LoopbackServer& server = *service;
    ASSERT_EQ(settings().schedule_service_host, server.address())
        << "the settings were read before the service was named";
    const std::string schedule = "{\"ScheduleList\":[{\"Home\":\"\xe4\xb8\xbb\xe9\x98\x9f\"}]}";
    const ByteSet plain(schedule.begin(), schedule.end());
    const ByteSet compressed = gzip_member(plain);
    server.script(Reply::http(200, {"Content-Encoding: gzip", "Content-Type: application/json"},
                              std::string(compressed.begin(), compressed.end())));
    RecordingDecoder decoder;

    on_button2_click();

    ASSERT_TRUE(server.wait_for_requests(1));
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line,
              "GET /phone/scheduleByDate.aspx?subversion=3&androidNetworkCache=300"
              "&date=2021-02-15&kind=0&lang=2&umAgent=umeng&ac=42637&lo=zh-cn&appname=android"
              "&av=8.8.1&tz=28800&from=1&ballkind=1&version=12&an=android&appfrom=1 HTTP/1.1");
    // The browser block without its Content-Length line; completion adds nothing to it.
    const std::vector<std::string> expected_lines = {
        "Host: " + server.address() + ":8073",
        "Connection: keep-alive",
        "Accept: text/plain, */*; q=0.01",
        "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
        "Gecko) Chrome/91.0.4472.164 Safari/537.36 Edg/91.0.864.71",
        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
        "Origin: http://127.0.0.1:18080",
        "Referer: http://127.0.0.1:18080/",
        "Accept-Encoding: gzip, deflate",
        "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6",
    };
    EXPECT_EQ(requests[0].header_lines, expected_lines);
    EXPECT_TRUE(requests[0].body.empty());

    // The answer went through the decoder as it arrived and came out whole.
    EXPECT_EQ(decoder.fed, compressed);
    EXPECT_EQ(decoder.made, plain);
}

} // namespace
