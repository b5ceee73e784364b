// The line layers under the link: port names, the tty-only serial port, the driver kit's receive
// time-outs and the plain-byte slow init on a pseudo-terminal, the event and the tick.
#include "DriverKit.h"
#include "Event.h"
#include "ScopeExit.h"
#include "SerialPort.h"
#include "SlowInit.h"
#include "TestLine.h"
#include "Tick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folder's ports/COM2 link is taken over the system device whatever the name's case, while
// COM1 and COM4 map to ttyS0 and ttyS3; LPT1, COM0 and a name with trailing text all resolve to an
// empty string.
TEST(Line, PortNamesResolveToTheWorkingFolderOrTheSystemPorts) {
    TempFolder folder;
    fs::create_directory(folder.path + "/ports");
    fs::create_symlink("/dev/null", folder.path + "/ports/COM2");
    EXPECT_EQ(ResolvePortName("COM2", folder.path), folder.path + "/ports/COM2");
    EXPECT_EQ(ResolvePortName("Com2", folder.path), folder.path + "/ports/COM2");
    EXPECT_EQ(ResolvePortName("COM1", folder.path), "/dev/ttyS0");
    EXPECT_EQ(ResolvePortName("COM4", folder.path), "/dev/ttyS3");
    EXPECT_EQ(ResolvePortName("LPT1", folder.path), "");
    EXPECT_EQ(ResolvePortName("COM0", folder.path), "");
    EXPECT_EQ(ResolvePortName("COM1;rm", folder.path), "");
}

// A plain file and /dev/null both exist but are not terminals, so they get NotATty, unlike the
// missing path's NotFound; only the pseudo-terminal's slave opens.
TEST(Line, OnlyTtyDevicesAreOpened) {
    TempFolder folder;
    const std::string file = folder.path + "/plain";
    std::fclose(std::fopen(file.c_str(), "w"));
    SerialPort port;
    EXPECT_EQ(port.Open(file), PortError::NotATty);
    EXPECT_EQ(port.Open("/dev/null"), PortError::NotATty);
    EXPECT_EQ(port.Open(folder.path + "/missing"), PortError::NotFound);
    Pty pty;
    EXPECT_EQ(port.Open(pty.path), PortError::None);
    EXPECT_TRUE(port.IsPseudoTerminal());
}

TEST(Line, KitReceiveEndsAtItsTimeOutWithWhatArrived) {
    TempFolder folder;
    Pty pty;
    fs::create_directory(folder.path + "/ports");
    fs::create_symlink(pty.path, folder.path + "/ports/COM3");
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);
    // The working folder goes back even when an ASSERT returns early, and before TempFolder
    // removes the folder, since back is destroyed first.
    const ScopeExit back([&before] { fs::current_path(before); });
    ASSERT_EQ(KS_openDriver(), KS_OK);
    KSHandle handle = 0;
    ASSERT_EQ(KS_openSerialPort(&handle, "COM3", "9600,n,8,1", KSF_NO_CONTEXT), KS_OK);

    KSPortState state{};
    ASSERT_EQ(KS_getPortState(handle, &state, 0), KS_OK);
    // The time-out is in units of 100 ns, so 50 * 10'000 is 50 ms; with no per-byte part, a 4-byte
    // receive that gets only the 2 written bytes must wait out those 50 ms and report a time-out
    // with received at 2.
    state.recvTimeoutBase = 50 * 10'000;
    state.recvTimeoutPerByte = 0;
    ASSERT_EQ(KS_setPortState(handle, &state, 0), KS_OK);
    ASSERT_EQ(::write(pty.master, "\x01\x02", 2), 2);
    BYTE buffer[8];
    DWORD received = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KS_recvPort(handle, 0, buffer, 4, &received, KSF_USE_TIMEOUTS), KSERROR_TIMEOUT);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(received, 2u);
    EXPECT_GE(took, 45ms);
    EXPECT_LT(took, 2s);
    const char* name = nullptr;
    KS_getErrorString(KSERROR_TIMEOUT, &name, 0);
    EXPECT_STREQ(name, "KSERROR_TIMEOUT");
    EXPECT_EQ(KS_closePort(handle), KS_OK);
    // The first close ends the handle, so a second close of the same value is refused.
    EXPECT_EQ(KS_closePort(handle), KSERROR_BAD_HANDLE);
}

TEST(Line, PlainByteSlowInitWritesTheByteWhenTenBitTimesHavePassed) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.path), PortError::None);
    ASSERT_EQ(ChooseSlowInitStrategy(port), SlowInitStrategy::PlainByte);
    // At 5 ms a bit, ten bit times are 50 ms, the least the send may take; the default bit time is
    // put back even on failure.
    SetSlowInitBitTime(5ms);
    const ScopeExit restore([] { SetSlowInitBitTime(kSlowInitBitTime); });
    std::deque<BYTE> echo;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendSlowInitByte(port, SlowInitStrategy::PlainByte, 0x10, echo));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    BYTE got = 0;
    ASSERT_EQ(::read(pty.master, &got, 1), 1);
    EXPECT_EQ(got, 0x10);
    EXPECT_TRUE(echo.empty());
}

// An auto-reset wait takes the set state, so a second wait fails, while a manual-reset event stays
// set across waits.
TEST(Line, EventsWakeOneWaiterOrAllAndStopEndsAWait) {
    Event autoReset(Event::Mode::AutoReset);
    autoReset.Set();
    EXPECT_TRUE(autoReset.Wait(0ms));
    EXPECT_FALSE(autoReset.Wait(1ms));
    Event manual(Event::Mode::ManualReset);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0ms));
    EXPECT_TRUE(manual.Wait(0ms));
    manual.Reset();
    // The waiter's manual event is reset, so only the stop request can end its wait, which then
    // returns false; the jthread joins at scope end.
    std::jthread waiter([&](std::stop_token stop) { EXPECT_FALSE(manual.Wait(stop)); });
    waiter.request_stop();
}

TEST(Line, TickKeepsItsPeriodOnAbsoluteDeadlines) {
    // With absolute deadlines, 20 ticks of 2 ms take about 40 ms; 38 ms allows for the clock
    // starting just before start was taken.
    TickClock clock(2ms);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        clock.WaitNext();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 38ms);
    EXPECT_LT(took, 1s);
}
