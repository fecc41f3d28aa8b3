#include "tests/support/fixed_clock.h"
#include "tests/support/recording_layer.h"
#include "tests/support/seam_swap.h"
#include "tests/support/send_watch.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SeamSwap, NestedStandInsPutBackWhatEachReplaced) {
    RequestLayer& libcurl = request_layer();
    {
        RecordingLayer recording;
        EXPECT_EQ(&request_layer(), &recording);
        {
            const SendWatch watch([] {});
            EXPECT_EQ(&request_layer(), &watch);
        }
        // The inner scope must bring back the recording layer, not the layer that was there at the
        // start.
        EXPECT_EQ(&request_layer(), &recording);
    }
    EXPECT_EQ(&request_layer(), &libcurl);

    const Clock& system = current_clock();
    {
        const FixedClock outer(0);
        {
            const FixedClock inner(1000);
            EXPECT_EQ(&current_clock(), &inner);
        }
        EXPECT_EQ(&current_clock(), &outer);
    }
    EXPECT_EQ(&current_clock(), &system);
}

TEST(SeamSwap, SendWatchHandsEachCallToTheLayerBeforeIt) {
    // Must be in place before the watch is built, as the watch forwards to the layer it finds
    // then.
    RecordingLayer recording;
    int sends = 0;
    {
        const SendWatch watch([&sends] { ++sends; });
        const InternetHandle internet =
            request_layer().InternetOpenA("agent", 0, nullptr, nullptr, 0);
        const InternetHandle connect =
            request_layer().InternetConnectA(internet, "host", 80, nullptr, nullptr, 3, 0, 0);
        const InternetHandle request =
            request_layer().HttpOpenRequestA(connect, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
        request_layer().HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    }
    // One send must run the probe once and also reach the recording layer once; the open shows
    // that arguments arrive unchanged.
    EXPECT_EQ(sends, 1);
    ASSERT_EQ(recording.opens.size(), 1u);
    EXPECT_EQ(recording.opens[0].agent, "agent");
    EXPECT_EQ(recording.sends.size(), 1u);
}

} // namespace
