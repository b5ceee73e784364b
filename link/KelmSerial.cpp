/*
 * Drives the KELM line on a SerialPort: it opens the configured port at kKelmBaud, sends and
 * receives blocks with a trace text for each, and runs the wake-up handshake. Startup_KELM waits,
 * flushes, writes the wake-up byte, expects the sync byte and two key bytes, answers with the
 * second key byte inverted and expects the inverted address byte. Each read in the handshake goes
 * through ReadAtLeast, whose deadline is kAnswerWait scaled by Delay.
 */
#include "KelmSerial.h"

#include "DelayClock.h"
#include "Globals.h"
#include "LinkLog.h"
#include "LinkSession.h"

#include <cerrno>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr BYTE kWakeUp = 0x4E;
constexpr BYTE kSync = 0x55;
constexpr BYTE kInvertedAddress = 0xE3;
constexpr milliseconds kStartupDelay{500};
constexpr milliseconds kAnswerWait{2000};
constexpr std::size_t kMaxBlock = 255;

// Blocks until atLeast bytes arrive or the deadline passes. Only when all of them arrived are
// further waiting bytes taken as well, up to 255 in all; a result shorter than atLeast is how
// callers see a timeout.
std::vector<BYTE> ReadAtLeast(SerialPort& port, std::size_t atLeast) {
    std::vector<BYTE> bytes(kMaxBlock);
    std::size_t got = port.Read(bytes.data(), atLeast, SerialPort::Clock::now() + Delay(kAnswerWait));
    if (got == atLeast) {
        got += port.ReadWaiting(bytes.data() + got, bytes.size() - got);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

BOOL OpenSerialHardware(SerialPort& port) {
    const std::string device = ResolvePortName(g_PortName);
    // An empty resolved name fails without opening anything.
    return !device.empty() && port.Open(device) == PortError::None && port.SetBaud(kKelmBaud);
}

BOOL BlockSenden(SerialPort& port, const BYTE* bytes, UINT count, std::string& text) {
    // Both buffers are flushed before every send, so received bytes not yet read are discarded.
    if (!port.FlushBoth()) {
        text = "BlockSenden: PurgeCom Error\r\n";
        return FALSE;
    }
    if (!port.Write(bytes, count)) {
        text = "BlockSenden: WriteFile Error\r\n";
        return FALSE;
    }
    text = Format("Data sended: %i Bytes", static_cast<int>(count));
    return TRUE;
}

BOOL BlockEmpfangen(SerialPort& port, BYTE* dst, BYTE* count, std::string& text) {
    *count = 0;
    if (!port.IsOpen()) {
        text = "BlockEmpfangen: No Handle Error\r\n";
        return FALSE;
    }
    const int waiting = port.Waiting();
    if (waiting < 0) {
        text = "BlockEmpfangen: ClearCommError Error\r\n";
        return FALSE;
    }
    if (waiting == 0) {
        return TRUE;
    }
    // Capped at 255 so the count fits the BYTE out-parameter.
    const std::size_t got =
        port.ReadWaiting(dst, std::min<std::size_t>(static_cast<std::size_t>(waiting), kMaxBlock));
    if (got == 0) {
        text = "BlockEmpfangen: ReadFile Error\r\n";
        return FALSE;
    }
    *count = static_cast<BYTE>(got);
    text = Format("Data received: %i Bytes", static_cast<int>(got));
    return TRUE;
}

BOOL Startup_KELM(SerialPort& port, std::string& text, bool& wrongSync, std::stop_token stop) {
    text = "Enter KELM_Startup\r\n";
    // A stop during the delay returns FALSE with only the entry text.
    if (!Pause(stop, kStartupDelay)) {
        return FALSE;
    }
    if (!port.FlushBoth()) {
        text += "Startup_KELM: PurgeCommError";
        return FALSE;
    }
    if (!port.Write(&kWakeUp, 1)) {
        text += Format("Startup_KELM: Write adress error %i", errno);
        return FALSE;
    }
    text += "MOR adress written\r\n";
    const std::vector<BYTE> keys = ReadAtLeast(port, 3);
    if (keys.size() < 3) {
        text += Format("Startup_KELM: Timeout receiving SYNC & Key Bytes!, Received amount:%i Bytes",
                       static_cast<int>(keys.size()));
        return FALSE;
    }
    text += "SYNC & Keybytes received\r\n";
    // Only bytes 0 and 2 are examined; any further bytes read with them are ignored.
    if (keys[0] != kSync) {
        text += "Startup_KELM: Wrong sync byte detected";
        wrongSync = true;
        return FALSE;
    }
    // Example: a second key byte of 0x8F is answered with 0x70.
    const BYTE inverted = static_cast<BYTE>(~keys[2]);
    if (!port.Write(&inverted, 1)) {
        text += Format("Startup_KELM: Write inverted KB2 error %i", errno);
        return FALSE;
    }
    text += "Inverted Keybyte written\r\n";
    const std::vector<BYTE> address = ReadAtLeast(port, 1);
    if (address.empty()) {
        text += "Startup_KELM: Timeout receiving inverted ECU Adress";
        return FALSE;
    }
    text += "Inverted MOR adress received\r\n";
    if (address[0] != kInvertedAddress) {
        text += "Startup_KELM: Inverted adress failure";
        return FALSE;
    }
    text += "KELM_Startup successfully terminated\r\n";
    return TRUE;
}
