/*
 * Tests Windows version detection and the driver load and release steps against a scripted Windows
 * service layer and scripted message boxes. Each test starts from reset globals and a reset
 * service layer, and delays are scaled to zero so nothing waits. Detection has to run before
 * loading or releasing, because those steps choose what to do from the flag it sets. The service
 * layer records each request as text, and the tables compare those requests and the shown message
 * texts row by row.
 */
#include "DelayClock.h"
#include "DriverLoading.h"
#include "Globals.h"
#include "ScriptedUiServices.h"
#include "WindowsServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr OsVersion kWindows95{OsPlatform::Windows9x, 4, 0};
constexpr OsVersion kWindows98{OsPlatform::Windows9x, 4, 10};
constexpr OsVersion kWindowsMe{OsPlatform::Windows9x, 4, 90};
constexpr OsVersion kWindowsNt4{OsPlatform::NT, 4, 0};
constexpr OsVersion kWindows2000{OsPlatform::NT, 5, 0};

enum class Flag { Win95, Win98Me, NT4, Win2000, WinXP };

// Returns the nonzero flags in a fixed order, so an expectation can require exactly one.
std::vector<Flag> SetFlags() {
    const std::pair<int, Flag> flags[] = {{g_IsWin95, Flag::Win95},
                                          {g_IsWin98Me, Flag::Win98Me},
                                          {g_IsNT4, Flag::NT4},
                                          {g_IsWin2000, Flag::Win2000},
                                          {g_IsWinXP, Flag::WinXP}};
    std::vector<Flag> set;
    for (const auto& [value, flag] : flags) {
        if (value != 0) {
            set.push_back(flag);
        }
    }
    return set;
}

class DriverLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        Windows().Reset();
    }
    void TearDown() override { Windows().Reset(); }

    // Detects `version` and forgets the detection's own requests.
    void RunOn(OsVersion version) {
        Windows().ReportVersion(version);
        ASSERT_EQ(DetectWindowsVersion(), 1);
    }

    // Members are built in order: the scripted UI, then its installation for the fixture's
    // lifetime, then a delay scale of zero.
    ScriptedUiServices ui;
    ScopedUi installUi{ui};
    ScopedDelayScale noWaiting{0};
};

using Requests = std::vector<std::string>;
using Texts = std::vector<std::string>;

} // namespace

// Windows9x 4.0 maps to Win95, and any other 9x version, even 5.0, maps to Win98Me. NT below 5
// maps to NT4, 5.0 to Win2000, and 5.1 and above to WinXP. An unknown platform or no version gives
// 0 and no flag.
TEST_F(DriverLoading, DetectsTheWindowsVersionIntoExactlyOneFlag) {
    struct Case {
        std::optional<OsVersion> version;
        int result;
        std::vector<Flag> flags;
    };
    const Case cases[] = {
        {kWindows95, 1, {Flag::Win95}},
        {kWindows98, 1, {Flag::Win98Me}},
        {kWindowsMe, 1, {Flag::Win98Me}},
        {OsVersion{OsPlatform::Windows9x, 5, 0}, 1, {Flag::Win98Me}},
        {OsVersion{OsPlatform::NT, 3, 51}, 1, {Flag::NT4}},
        {kWindowsNt4, 1, {Flag::NT4}},
        {kWindows2000, 1, {Flag::Win2000}},
        {kWindowsXp, 1, {Flag::WinXP}},
        {OsVersion{OsPlatform::NT, 5, 2}, 1, {Flag::WinXP}}, // Server 2003
        {OsVersion{OsPlatform::NT, 6, 0}, 1, {Flag::WinXP}},
        {OsVersion{OsPlatform::Other, 5, 1}, 0, {}},
        {std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // All flags are set first, so a case passes only if detection also clears the flags it
        // does not choose.
        g_IsWin95 = g_IsWin98Me = g_IsNT4 = g_IsWin2000 = g_IsWinXP = 1; // left from an earlier run
        Windows().ReportVersion(c.version);
        EXPECT_EQ(DetectWindowsVersion(), c.result);
        EXPECT_EQ(SetFlags(), c.flags);
    }
    EXPECT_TRUE(Windows().Requests().empty());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// After Reset with no version reported, detection must choose WinXP. Loading and releasing then
// succeed with no request and no message.
TEST_F(DriverLoading, OnLinuxTheProgramRunsAsOnWindowsXpAndTouchesNoDriver) {
    ASSERT_EQ(DetectWindowsVersion(), 1);
    EXPECT_EQ(g_IsWinXP, 1);
    EXPECT_EQ(LoadWinDriver(), 1);
    EXPECT_EQ(ReleaseWinRT(0), TRUE);
    EXPECT_TRUE(Windows().Requests().empty());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// On Win95 the loader is opened first; an open error shows "Fehlercode: <n>" and loads nothing.
// Loader results 1, 2, 5, 7 and 8 have their own text, and any other nonzero result shows
// "Default"; every failure returns -1. NT4 stops serial and starts windriver, returning 1 even
// when those commands fail. Other versions request nothing and return 1.
TEST_F(DriverLoading, LoadWinDriverOutcomes) {
    const std::string vxd = "load C:\\WINDOWS\\SYSTEM\\VMM32\\WINDRVR.VXD";
    struct Case {
        OsVersion version;
        DWORD openError;
        WORD loaderResult;
        bool netFails;
        int result;
        Texts messages;
        Requests requests;
    };
    const Case cases[] = {
        {kWindows95, 0, 0, false, 1, {}, {"open VXDLDR", vxd}},
        {kWindows95, 2, 0, false, -1, {"Fehlercode: 2"}, {"open VXDLDR"}},
        {kWindows95, 0, 1, false, -1, {"Not enough memory\n"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 2, false, -1, {"Loader could not reenter DOS\n"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 5, false, -1, {"Device already loaded\n"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 7, false, -1, {"Device refuses to load\n"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 8, false, -1, {"Device not found\n"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 9, false, -1, {"Default"}, {"open VXDLDR", vxd}},
        {kWindows95, 0, 0xFFFF, false, -1, {"Default"}, {"open VXDLDR", vxd}},
        {kWindowsNt4, 0, 0, false, 1, {}, {"net stop serial", "net start windriver"}},
        {kWindowsNt4, 0, 0, true, 1, {}, {"net stop serial", "net start windriver"}},
        {kWindows98, 2, 5, true, 1, {}, {}},
        {kWindows2000, 2, 5, true, 1, {}, {}},
        {kWindowsXp, 2, 5, true, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // Each case gets its own scripted UI, so messages from earlier cases do not pile up in the
        // expected texts.
        ScriptedUiServices caseUi;
        const ScopedUi install(caseUi);
        // The reset clears the previous case's script and requests. The setters run after RunOn,
        // so detection is never affected by them.
        Windows().Reset();
        RunOn(c.version);
        Windows().SetVxdLoaderOpenError(c.openError);
        Windows().SetVxdResult(c.loaderResult);
        Windows().SetNetCommandsFail(c.netFails);

        EXPECT_EQ(LoadWinDriver(), c.result);
        EXPECT_EQ(caseUi.MessageTexts(), c.messages);
        EXPECT_EQ(Windows().Requests(), c.requests);
    }
}

// Win95 unloads WRTDEV<n>. Only a failed loader open returns FALSE, and a nonzero unload result
// still returns TRUE. NT4 stops winrt and starts serial. Me, 2000 and XP request nothing.
TEST_F(DriverLoading, ReleaseWinRtOutcomes) {
    struct Case {
        OsVersion version;
        int n;
        DWORD openError;
        WORD loaderResult;
        BOOL result;
        Requests requests;
    };
    const Case cases[] = {
        {kWindows95, 0, 0, 0, TRUE, {"open VXDLDR", "unload WRTDEV0"}},
        {kWindows95, 3, 0, 0, TRUE, {"open VXDLDR", "unload WRTDEV3"}},
        {kWindows95, 0, 0, 6, TRUE, {"open VXDLDR", "unload WRTDEV0"}}, // the result is not shown
        {kWindows95, 0, 5, 0, FALSE, {"open VXDLDR"}},
        {kWindowsNt4, 0, 0, 0, TRUE, {"net stop winrt", "net start serial"}},
        {kWindowsMe, 0, 5, 6, TRUE, {}},
        {kWindows2000, 0, 5, 6, TRUE, {}},
        {kWindowsXp, 0, 5, 6, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        Windows().Reset();
        RunOn(c.version);
        Windows().SetVxdLoaderOpenError(c.openError);
        Windows().SetVxdResult(c.loaderResult);

        EXPECT_EQ(ReleaseWinRT(c.n), c.result);
        EXPECT_EQ(Windows().Requests(), c.requests);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "releasing shows nothing itself";
}
