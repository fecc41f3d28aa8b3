#include "platform/gzip_decoder.h"
#include "tests/support/gzip_data.h"
#include "tests/support/loopback_server.h"
#include "tests/support/seam_swap.h"
#include "viewer/schedule_request.h"

#include <gtest/gtest.h>
#include <string>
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

TEST(OnButton2Click, FetchesTheFixedDatesScheduleAndInflatesIt) {
    // The schedule service's default host, on the port that the request always names.
    LoopbackServer server({.address = "127.0.0.2", .port = 8073});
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
        "Host: 127.0.0.2:8073",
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
