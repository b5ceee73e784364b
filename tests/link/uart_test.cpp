// The UART back-end below the MOR link: the 16550 model on a pseudo-terminal, the WinDriver device
// that reaches it, the register sequences of the line set-up and the interrupt handler's work.
#include "CommunicationClass.h"
#include "Globals.h"
#include "ScopeExit.h"
#include "ScriptedUiServices.h"
#include "SlowInit.h"
#include "TestLine.h"
#include "UartPrimitives.h"
#include "UiServices.h"
#include "WinDriver.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>

using namespace std::chrono_literals;
using namespace uart;
using Access = Uart16550Model::Access;

namespace {

// The UART is registered at this base, range and interrupt, and the model is looked up again by
// kBase through WinDriverUart, so registration and lookup must use the same base.
constexpr DWORD kBase = 0x2F8;
constexpr DWORD kRange = 7;
constexpr DWORD kIrq = 3;

// Reads what the pseudo-terminal's master gets, until count bytes or the time runs out.
std::vector<BYTE> ReadMaster(int fd, std::size_t count, std::chrono::milliseconds timeout = 5s) {
    std::vector<BYTE> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        // Each poll waits at most 10 ms, so the deadline is checked often even when nothing
        // arrives.
        if (poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLIN) != 0) {
            BYTE buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A failed read returns a negative count, which std::max turns into zero, so nothing
            // is added and the loop polls again.
            bytes.insert(bytes.end(), buffer, buffer + std::max<ssize_t>(n, 0));
        }
    }
    return bytes;
}

// Polls `pred` every millisecond. It is checked before the deadline, so a predicate that already
// holds returns true at once, even with a zero timeout. False comes only once the deadline has
// passed with the last check still false.
template <typename Pred> bool Eventually(Pred pred, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Keeps the write accesses in their recorded order and drops every read, so a register sequence
// can be compared without the reads around it.
std::vector<Access> Writes(const std::vector<Access>& record) {
    std::vector<Access> writes;
    std::copy_if(record.begin(), record.end(), std::back_inserter(writes),
                 [](const Access& a) { return a.write; });
    return writes;
}

// Lengths of the runs of transmit-register writes, split by any other access.
std::vector<int> TransmitRuns(const std::vector<Access>& record) {
    std::vector<int> runs;
    bool inRun = false;
    for (const Access& a : record) {
        // Only writes to the data register count as transmits; a read of the same register ends a
        // run like any other access.
        const bool transmit = a.write && a.reg == kData;
        if (transmit && inRun) {
            ++runs.back();
        } else if (transmit) {
            runs.push_back(1);
        }
        // Any access that is not a transmit clears inRun, so the next transmit starts a new run:
        // write, write, read, write gives {2, 1}.
        inRun = transmit;
    }
    return runs;
}

// A UART registered on a pseudo-terminal with the interrupt handler running.
class UartOnPty {
  public:
    // The model is fetched after the registration, because WinDriverUart finds it by the base that
    // RegisterUart has just set up. EXPECT is used, so a failed registration is reported and the
    // constructor still completes.
    UartOnPty() {
        m_Line.driver = WinDriverOpen();
        EXPECT_EQ(RegisterUart(m_Line, m_Pty.path, kBase, kRange, kIrq, m_Tick), UartRegistration::Done);
        m_Model = WinDriverUart(kBase);
        EXPECT_NE(m_Model, nullptr);
    }
    ~UartOnPty() {
        // The UART is released before the driver handle that reached it is closed, the reverse of
        // the order of opening.
        ReleaseUart(m_Line);
        WinDriverClose(m_Line.driver);
    }

    Pty m_Pty;
    Event m_Tick{Event::Mode::AutoReset};
    UartLine m_Line;
    Uart16550Model* m_Model = nullptr;
};

} // namespace

TEST(Line, UartSetUpWritesTheRegisterSequencesAndSendsTheAddressAtFiveBaud) {
    SetSlowInitBitTime(5ms);
    // ScopeExit puts the usual bit time back even when an ASSERT below ends the test early.
    const ScopeExit restore([] { SetSlowInitBitTime(kSlowInitBitTime); });
    UartOnPty uart;
    uart.m_Model->StartRecording();
    ASSERT_TRUE(OpenSerialHardware(uart.m_Line));
    // With divisor access set in register 3, registers 1 and 0 take the divisor's high and low
    // bytes. 0x5A00 is 23040, and 115200 / 23040 gives the five baud the test name states. The
    // later divisor of 12 gives 115200 / 12 = 9600.
    const std::vector<Access> open = {{true, 4, 0x0F}, {true, 2, 0x07}, {true, 3, 0x80}, {true, 1, 0x5A},
                                      {true, 0, 0x00}, {true, 3, 0x03}, {true, 1, 0x03}};
    std::vector<Access> record = uart.m_Model->Recorded();
    std::vector<Access> writes = Writes(record);
    // Only the first seven writes are compared, so writes from later sends or the handler do not
    // matter. A shorter record stays short and fails the comparison.
    writes.resize(std::min(writes.size(), open.size()));
    EXPECT_EQ(writes, open);
    // The reads that clear pending conditions follow the framing, before the interrupts go on.
    ASSERT_GE(record.size(), 11u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(record[6 + i].write);
        EXPECT_EQ(record[6 + i].reg, (std::array<int, 4>{5, 0, 2, 6})[i]);
    }

    const auto start = std::chrono::steady_clock::now();
    const BYTE address = 0x10;
    UartSend(uart.m_Line, &address, 1, true);
    EXPECT_EQ(ReadMaster(uart.m_Pty.master, 1), std::vector<BYTE>{0x10});
    // With the bit time set to 5 ms, ten bit times come to at least 50 ms for the one address
    // byte.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms); // ten bit times

    uart.m_Model->StartRecording();
    ASSERT_TRUE(SwitchTo9600Baud(uart.m_Line));
    record = uart.m_Model->Recorded();
    const std::vector<Access> toFast = {{true, 4, 0x0F}, {true, 2, 0x07}, {true, 3, 0x80},
                                        {true, 1, 0x00}, {true, 0, 12},   {true, 3, 0x03}};
    // The whole record is compared here, so the switch may write nothing beyond the divisor change
    // and the framing.
    EXPECT_EQ(Writes(record), toFast);
}

TEST(Line, UartTelegramGoesOutThreeBytesByTheThreadThenSixteenAtATimeByTheHandler) {
    UartOnPty uart;
    ASSERT_TRUE(OpenSerialHardware(uart.m_Line));
    ASSERT_TRUE(SwitchTo9600Baud(uart.m_Line));
    std::vector<BYTE> telegram(47);
    for (std::size_t i = 0; i < telegram.size(); ++i) {
        // The values 1 to 47 are all different, so a lost or reordered byte shows in the
        // comparison.
        telegram[i] = static_cast<BYTE>(i + 1);
    }
    uart.m_Model->StartRecording();
    UartSend(uart.m_Line, telegram.data(), telegram.size(), false);
    EXPECT_EQ(ReadMaster(uart.m_Pty.master, 47), telegram);
    // The thread writes the first 3 bytes; the handler writes the other 44 in runs of at most 16,
    // one run per interrupt: 16 + 16 + 12.
    EXPECT_EQ(TransmitRuns(uart.m_Model->Recorded()), (std::vector<int>{3, 16, 16, 12}));

    const std::vector<BYTE> idle = {0x03, 0x21, 0x01, 0x01, 0x26};
    // Waiting for the idle bit makes sure the telegram before has fully left, so the five bytes go
    // out as a single run.
    ASSERT_TRUE(Eventually([&] { return (UartReadRegister(uart.m_Line, kLineStatus) & kLsrIdle) != 0; }));
    uart.m_Model->StartRecording();
    UartSend(uart.m_Line, idle.data(), idle.size(), true);
    EXPECT_EQ(ReadMaster(uart.m_Pty.master, 5), idle);
    EXPECT_EQ(TransmitRuns(uart.m_Model->Recorded()), std::vector<int>{5});
}

TEST(Line, UartFullCollectionPausesTheReceiveInterruptAndLosesNothing) {
    UartOnPty uart;
    ASSERT_TRUE(OpenSerialHardware(uart.m_Line));
    ASSERT_TRUE(SwitchTo9600Baud(uart.m_Line));
    std::vector<BYTE> sent(200);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<BYTE>(i);
    }
    // 200 bytes are more than the collection holds, so receiving must pause before they are all
    // taken.
    ASSERT_EQ(::write(uart.m_Pty.master, sent.data(), sent.size()), 200);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(uart.m_Line.mutex);
        return uart.m_Line.receivePaused;
    }));
    // Paused, the bytes wait in the UART: no data is read and the receive interrupt stays off. An
    // interrupt counted while the handler ran may still call it once, to find nothing pending. A
    // telegram sent meanwhile has the handler run on its transmit interrupts.
    uart.m_Model->StartRecording();
    const std::vector<BYTE> telegram(20, 0x55);
    UartSend(uart.m_Line, telegram.data(), telegram.size(), false);
    EXPECT_EQ(ReadMaster(uart.m_Pty.master, telegram.size()), telegram);
    for (const Access& a : uart.m_Model->Recorded()) {
        EXPECT_FALSE(!a.write && a.reg == kData);
        EXPECT_FALSE(a.write && a.reg == kInterruptEnable && (a.value & kIerReceived) != 0);
    }

    std::vector<BYTE> got;
    // The first take returns one less than kUartCollectionSize, the number of bytes collected
    // before the pause.
    EXPECT_EQ(UartTakeReceived(uart.m_Line, got), kUartCollectionSize - 1);
    // Each take appends to `got` and lets receiving resume, so repeated takes collect the bytes
    // that waited in the UART.
    ASSERT_TRUE(Eventually([&] {
        UartTakeReceived(uart.m_Line, got);
        return got.size() >= sent.size();
    }));
    // All 200 bytes arrive in order, none lost across the pause.
    EXPECT_EQ(got, sent);
}

TEST(Line, UartModelIdentifiesInterruptsByPriorityAndReportsLineAndModemStatus) {
    Pty pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.path), PortError::None);
    Uart16550Model model(port);
    model.Write(kLineControl, kLcrDivisorAccess);
    model.Write(kInterruptEnable, 0x00);
    model.Write(kData, 12);
    // While divisor access is on, register 0 reads back the divisor written to it.
    EXPECT_EQ(model.Read(kData), 12);
    model.Write(kLineControl, 0x03);
    model.Write(kInterruptId, 0x41); // FIFOs on, trigger level 4
    model.Write(kModemControl, kMcrOut2);
    const unsigned before = model.InterruptCount();
    model.Write(kInterruptEnable, kIerReceived | kIerTransmitterEmpty | kIerModemStatus);
    // The transmitter is already empty when its interrupt is enabled, so enabling it raises
    // exactly one interrupt.
    EXPECT_EQ(model.InterruptCount(), before + 1);
    EXPECT_EQ(model.Read(kInterruptId), kIirFifosOn | kIirTransmitterEmpty);
    EXPECT_EQ(model.Read(kInterruptId), kIirFifosOn | kIirNonePending); // reading it cleared it
    EXPECT_EQ(model.Read(kModemStatus), kMsrCts | kMsrDsr | kMsrDcd);
    EXPECT_EQ(model.Read(kLineStatus), kLsrTransmitterEmpty | kLsrIdle);

    // Below the trigger level the bytes are announced by the character time-out.
    ASSERT_EQ(::write(pty.master, "\x01\x02", 2), 2);
    // Two bytes are below the trigger level of 4, so only the character time-out announces them.
    ASSERT_TRUE(Eventually([&] { return model.Read(kInterruptId) == (kIirFifosOn | kIirCharacterTimeout); }));
    EXPECT_EQ(model.Read(kLineStatus) & kLsrDataReady, kLsrDataReady);
    // At the trigger level: received data, which outranks the transmitter.
    ASSERT_EQ(::write(pty.master, "\x03\x04", 2), 2);
    ASSERT_TRUE(Eventually([&] { return model.Read(kInterruptId) == (kIirFifosOn | kIirReceived); }));
    // Turning the enables off and on again makes the model identify pending interrupts afresh.
    // Received data is reported ahead of the transmitter, which reading the identification
    // register had cleared before.
    model.Write(kInterruptEnable, 0);
    model.Write(kInterruptEnable, kIerReceived | kIerTransmitterEmpty);
    EXPECT_EQ(model.Read(kInterruptId), kIirFifosOn | kIirReceived);
    for (BYTE expected = 1; expected <= 4; ++expected) {
        EXPECT_EQ(model.Read(kData), expected);
    }
    // Once the four bytes are read, the received condition is gone and the transmitter-empty
    // interrupt shows again.
    EXPECT_EQ(model.Read(kInterruptId), kIirFifosOn | kIirTransmitterEmpty);
    EXPECT_EQ(model.Read(kLineStatus) & kLsrDataReady, 0);
}

TEST(Line, OpenDriverNeedsTheWinDriverDeviceInItsVersion) {
    ResetGlobals();
    ScriptedUiServices ui;
    SetUi(&ui);
    CommunicationClass comm;
    WinDriverSetOpenFails(true);
    // A device that fails to open is refused, and so is version 521; 522 is accepted. Each refusal
    // shows one message, in the order checked at the end.
    EXPECT_FALSE(comm.OpenDriver());
    WinDriverReset();
    WinDriverReportVersion(521);
    EXPECT_FALSE(comm.OpenDriver());
    WinDriverReportVersion(522);
    EXPECT_TRUE(comm.OpenDriver());
    comm.CloseDriver();
    WinDriverReset();
    // The scripted UI is unregistered before it goes out of scope at the end of the test.
    SetUi(nullptr);
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"Unable to open WinDriver!", "Incorrect WinDriver version!"}));
}

TEST(Line, WinDriverSleepKeepsItsPeriodAndNeedsAnOpenDevice) {
    const WinDriverHandle handle = WinDriverOpen();
    const WinDriverSleepRequest sleep{2000, kSleepBusyWait};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(WinDriverSleep(handle, sleep));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // Twenty sleeps must take at least 38 ms, a little under 2 ms each, and less than a second in
    // all.
    EXPECT_GE(took, 38ms);
    EXPECT_LT(took, 1s);
    WinDriverClose(handle);
    // Once the handle is closed, a sleep through it fails.
    EXPECT_FALSE(WinDriverSleep(handle, sleep));
}
