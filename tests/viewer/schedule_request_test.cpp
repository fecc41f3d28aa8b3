/*
 * Checks the settings read from environment variables, and the URL and header block that are built
 * from the settings. The fixture's tests call settings_from_environment directly, which reads the
 * variables afresh, so they can change them between calls. The URL and header tests pass no
 * settings and run outside the fixture, so they depend on the environment in which the run was
 * started.
 */
#include "viewer/browser_header_block.h"
#include "viewer/schedule_request.h"
#include "viewer/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace viewer;

namespace {

constexpr const char* setting_names[] = {"FORECAST_SERVICE_HOST", "FORECAST_SITE_ORIGIN",
                                         "SCHEDULE_SERVICE_HOST", "SCHEDULE_UM_AGENT"};

// Clears the four settings' variables for a test and puts them back afterwards.
class SettingsEnvironment : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : setting_names) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer that getenv
            // returned. An unset variable is kept apart from one set to an empty text.
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Goes by the number of saved values, so a name that SetUp did not reach is left alone.
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                setenv(setting_names[i], saved_[i]->c_str(), 1);
            } else {
                // Removes what the test may have set; writing an empty text instead would leave
                // the variable present.
                unsetenv(setting_names[i]);
            }
        }
    }

  private:
    // One entry for each of setting_names, in the same order; no value means that the variable was
    // unset.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(SettingsEnvironment, DefaultsPointAtTheSampleServiceOnLoopback) {
    const Settings defaults = settings_from_environment();
    EXPECT_EQ(defaults.forecast_service_host, "127.0.0.1:18080");
    EXPECT_EQ(defaults.forecast_site_origin, "http://127.0.0.1:18080");
    EXPECT_EQ(defaults.schedule_service_host, "127.0.0.2");
    EXPECT_EQ(defaults.schedule_um_agent, "umeng");
}

TEST_F(SettingsEnvironment, TheEnvironmentOverridesEachDefault) {
    setenv("FORECAST_SERVICE_HOST", "forecast.example:8080", 1);
    Settings read = settings_from_environment();
    EXPECT_EQ(read.forecast_service_host, "forecast.example:8080");
    EXPECT_EQ(read.forecast_site_origin, "http://forecast.example:8080");

    setenv("FORECAST_SITE_ORIGIN", "https://www.forecast.example", 1);
    setenv("SCHEDULE_SERVICE_HOST", "schedule.example", 1);
    setenv("SCHEDULE_UM_AGENT", "agent", 1);
    read = settings_from_environment();
    EXPECT_EQ(read.forecast_site_origin, "https://www.forecast.example");
    EXPECT_EQ(read.schedule_service_host, "schedule.example");
    EXPECT_EQ(read.schedule_um_agent, "agent");

    // An empty variable counts as unset.
    setenv("SCHEDULE_UM_AGENT", "", 1);
    EXPECT_EQ(settings_from_environment().schedule_um_agent, "umeng");
}

// The test environment sets none of the variables, so the run's settings are the defaults.
TEST(ScheduleByDateUrl, SixteenParametersInTheirOrder) {
    // The host and umAgent come from the settings, while the port 8073 is added by the URL itself.
    EXPECT_EQ(schedule_by_date_url(),
              "http://127.0.0.2:8073/phone/scheduleByDate.aspx?subversion=3"
              "&androidNetworkCache=300&date=2021-02-15&kind=0&lang=2&umAgent=umeng&ac=42637"
              "&lo=zh-cn&appname=android&av=8.8.1&tz=28800&from=1&ballkind=1&version=12"
              "&an=android&appfrom=1");
}

TEST(BrowserHeaderBlock, ContentLengthOnlyForARequestWithABody) {
    // The expected block is split where the Content-Length line belongs, straight after
    // Connection.
    const std::string head = "Connection: keep-alive\r\n";
    const std::string tail =
        "Accept: text/plain, */*; q=0.01\r\n"
        "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
        "Gecko) Chrome/91.0.4472.164 Safari/537.36 Edg/91.0.864.71\r\n"
        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
        "Origin: http://127.0.0.1:18080\r\n"
        "Referer: http://127.0.0.1:18080/\r\n"
        "Accept-Encoding: gzip, deflate\r\n"
        "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6\r\n";
    // No value leaves the line out, whereas a length of 0 still writes it, so the two must not be
    // merged.
    EXPECT_EQ(browser_header_block(std::nullopt), head + tail);
    EXPECT_EQ(browser_header_block(14), head + "Content-Length: 14\r\n" + tail);
    EXPECT_EQ(browser_header_block(0), head + "Content-Length: 0\r\n" + tail);
}

} // namespace
