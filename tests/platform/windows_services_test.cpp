/*
 * Checks that WindowsServices reports an NT 5.1 version and turns net commands and VXD loader
 * calls into recorded text rather than running them. Each call returns whatever result the test
 * has configured, and Reset restores the defaults and clears the record.
 */
#include "WindowsServices.h"

#include <gtest/gtest.h>

TEST(WindowsServices, ReportsWindowsXpAndRecordsRequestsWithoutRunningThem) {
    WindowsServices windows;
    const auto version = windows.QueryVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->platform, OsPlatform::NT);
    EXPECT_EQ(version->major, 5u);
    EXPECT_EQ(version->minor, 1u);

    // The recorded request gets a "net " prefix, as the expected list below shows.
    EXPECT_TRUE(windows.RunNetCommand("stop serial"));
    EXPECT_EQ(windows.OpenVxdLoader(), 0u);
    EXPECT_EQ(windows.UnloadVxd("WRTDEV0"), 0u);
    // From here on, net commands fail, opening the loader returns 2 and loading returns 5.
    windows.SetNetCommandsFail(true);
    windows.SetVxdLoaderOpenError(2);
    windows.SetVxdResult(5);
    EXPECT_FALSE(windows.RunNetCommand("start serial"));
    EXPECT_EQ(windows.OpenVxdLoader(), 2u);
    EXPECT_EQ(windows.LoadVxd("x.vxd"), 5u);
    // Requests are kept in call order, including the calls that returned errors.
    EXPECT_EQ(windows.Requests(),
              (std::vector<std::string>{"net stop serial", "open VXDLDR", "unload WRTDEV0",
                                        "net start serial", "open VXDLDR", "load x.vxd"}));

    // Reset has to bring the version back even after it was set to none, and it makes net commands
    // succeed again.
    windows.ReportVersion(std::nullopt);
    windows.Reset();
    EXPECT_TRUE(windows.QueryVersion().has_value());
    EXPECT_TRUE(windows.Requests().empty());
    EXPECT_TRUE(windows.RunNetCommand("start serial"));
}
