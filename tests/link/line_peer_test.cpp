// The link against a stricter controller: key bytes other than the link's fallback ones, the protocol's
// own time windows, an early sync byte, a controller that is silent while the line still echoes; and
// the kit's receive that a stop ends at once.
#include "DriverKit.h"
#include "LinkFixture.h"

#include <future>

namespace {

constexpr OsVersion kWindows95{OsPlatform::Windows9x, 4, 0};

struct PeerPath {
    const char* name;
    sim::Family family;
    OsVersion windows;
    BYTE wakeByte;
};

const PeerPath kPaths[] = {
    {"Kit", sim::Family::Mor, kWindowsXp, 0x10},
    {"Uart", sim::Family::Mor, kWindows95, 0x10},
    {"Kelm", sim::Family::Kelm, kWindowsXp, 0x4E},
};

// ISO key bytes 08 94: neither is the link's fallback 8F D9.
constexpr sim::HandshakeOptions kStrictPeer{.keyByte1 = 0x08, .keyByte2 = 0x94, .strictTiming = true};

class LinePeerTest : public LinkTest, public ::testing::WithParamInterface<PeerPath> {
  protected:
    void StartPath(const sim::HandshakeOptions& handshake) {
        Windows().ReportVersion(GetParam().windows);
        Start(GetParam().family);
        m_Sim->SetHandshake(handshake);
    }
};

TEST_P(LinePeerTest, RealKeyBytesWithinTheProtocolsWindowsAndTransfersFollow) {
    StartPath(kStrictPeer);
    // The controller closes the handshake only on the real second key byte, inverted, and only when
    // it comes within the window. (An attempt that is late under load, or a kit attempt that missed the
    // sync byte and sends the fallback 0x26, is refused; a later attempt connects.)
    Connect();
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[0], GetParam().wakeByte);
    EXPECT_NE(std::find(startup.begin(), startup.end(), BYTE{0x6B}), startup.end());
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    Transfer(window);
    EXPECT_FALSE(Received().empty());
    EXPECT_TRUE(m_Comm->IsConnected());
}

// A sync byte 60 ms after the address: the kit path clears it with its receive buffer after the baud
// switch and goes on with its fallback key bytes, which only a controller with those accepts; the
// UART and KELM paths take it.
TEST_P(LinePeerTest, EarlySyncByteIsLostOnlyOnTheKitPath) {
    const bool kit = std::string(GetParam().name) == "Kit";
    StartPath({.keyByte1 = 0x08, .keyByte2 = 0x94, .syncDelay = 60ms});
    if (!kit) {
        Connect();
        return;
    }
    EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[1], 0x26) << "the fallback second key byte, inverted";
    m_Sim->SetHandshake({.syncDelay = 60ms});
    Connect();
}

INSTANTIATE_TEST_SUITE_P(Paths, LinePeerTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PeerPath>& info) { return info.param.name; });

// On a real K-line the interface echoes the address even when the controller is off.
TEST_F(LinkTest, SilentControllerBehindAnEchoingLineDoesNotConnect) {
    Start(sim::Family::Mor);
    m_Sim->SetFault({sim::FaultKind::EchoOnly, std::nullopt});
    {
        ScopedDelayScale quick(0.1);
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    }
    EXPECT_FALSE(m_Comm->IsConnected());
    m_Sim->ClearFaults();
    Connect();
}

TEST_F(LinkTest, CancelledKitReceiveReturnsBeforeItsTimeOut) {
    Start(sim::Family::Mor);
    KSHandle port = 0;
    ASSERT_EQ(KS_openSerialPort(&port, "COM1", "9600,n,8,1", KSF_NO_CONTEXT), KS_OK);
    KSPortState state{};
    state.structSize = sizeof state;
    ASSERT_EQ(KS_getPortState(port, &state, 0), KS_OK);
    state.recvTimeoutBase = 300'000'000; // 30 s in units of 100 ns
    ASSERT_EQ(KS_setPortState(port, &state, 0), KS_OK);
    auto receive = std::async(std::launch::async, [port] {
        BYTE buffer[16];
        DWORD got = 0;
        KS_recvPort(port, 0, buffer, sizeof buffer, &got, KSF_USE_TIMEOUTS);
        return got;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(KS_cancelPort(port), KS_OK);
    ASSERT_EQ(receive.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(receive.get(), 0u);
    EXPECT_EQ(KS_closePort(port), KS_OK);
}

} // namespace
