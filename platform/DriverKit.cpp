/*
 * Carries out the KS_* driver calls in-process. One static Kit, guarded by a mutex, holds the open
 * flag, the ports by handle and the named shared blocks. Port calls copy the port's shared_ptr
 * under the lock and do serial I/O after releasing it, so a slow receive never blocks other calls
 * and a concurrent close cannot free a port that is in use. At 5 baud, transmit goes through the
 * slow-init sender, which fills the echo queue; receive hands out echo bytes before reading the
 * line.
 */
#include "DriverKit.h"

#include "SerialPort.h"
#include "SlowInit.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// baud is the rate last applied; kSlowInitBaud puts the port into slow-init sending, which the
// serial line itself cannot run at. echo holds bytes that the slow-init sender collects, and the
// next receive hands them out first.
struct KitPort {
    SerialPort line;
    unsigned baud = 0;
    SlowInitStrategy slowInit = SlowInitStrategy::PlainByte;
    KSPortState state{};
    std::deque<BYTE> echo;
};

struct Kit {
    std::mutex mutex;
    bool open = false;
    // Handles start at 1 and only count up, so 0 is never issued and a closed handle is never
    // reused.
    KSHandle nextHandle = 1;
    std::map<KSHandle, std::shared_ptr<KitPort>> ports;
    std::map<std::string, std::unique_ptr<BYTE[]>> blocks;
};

Kit& TheKit() {
    static Kit kit;
    return kit;
}

// When the driver is closed, that is reported before a bad handle. The shared_ptr copy keeps the
// port alive after the lock is released, even if KS_closePort erases it meanwhile.
std::shared_ptr<KitPort> FindPort(KSHandle handle, KSError& error) {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    if (!kit.open) {
        error = KSERROR_DRIVER_NOT_OPEN;
        return nullptr;
    }
    const auto it = kit.ports.find(handle);
    error = it == kit.ports.end() ? KSERROR_BAD_HANDLE : KS_OK;
    return it == kit.ports.end() ? nullptr : it->second;
}

// Kit time units are 100 ns: 10000 units give 1 ms.
std::chrono::nanoseconds FromKitUnits(std::uint64_t units) {
    return std::chrono::nanoseconds(units * 100);
}

bool ParseSettings(const char* settings, KSLineSettings& out) {
    unsigned baud = 0;
    char parity = 0;
    unsigned data = 0;
    unsigned stop = 0;
    // The whole "baud,parity,data,stop" text must parse: "5,n,8,1" gives baud 5, parity 'n', 8
    // data bits and 1 stop bit. Fewer fields fail.
    if (settings == nullptr || std::sscanf(settings, "%u,%c,%u,%u", &baud, &parity, &data, &stop) != 4) {
        return false;
    }
    out = KSLineSettings{baud, parity, static_cast<BYTE>(data), static_cast<BYTE>(stop)};
    return true;
}

// Only 8N1 lines exist on the link; 5 baud is the slow-init address rate.
bool ApplyLine(KitPort& port, const KSLineSettings& line) {
    // Parity is compared case-sensitively, so "N" is refused.
    if (line.parity != 'n' || line.dataBits != 8 || line.stopBits != 1) {
        return false;
    }
    // A 5-baud request leaves the serial speed and state.baudRate untouched and only picks the
    // slow-init strategy; KS_xmitPort then sends through it.
    if (line.baudRate == kSlowInitBaud) {
        port.slowInit = ChooseSlowInitStrategy(port.line);
        port.baud = kSlowInitBaud;
        return true;
    }
    // SetBaud accepts only the standard rates 1200 to 115200; any other rate fails with
    // KSERROR_PORT_SETTINGS.
    if (!port.line.SetBaud(line.baudRate)) {
        return false;
    }
    port.baud = line.baudRate;
    port.state.baudRate = line.baudRate;
    return true;
}

} // namespace

// Opening again while already open is accepted and keeps existing ports.
KSError KS_openDriver() {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    kit.open = true;
    return KS_OK;
}

// Ports and blocks stay registered; later port calls fail in FindPort, but KS_closePort and
// KS_freeSharedMem do not check the flag.
KSError KS_closeDriver() {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    if (!kit.open) {
        return KSERROR_DRIVER_NOT_OPEN;
    }
    kit.open = false;
    return KS_OK;
}

// Dropping the map's shared_ptrs closes each port's line once no call in progress still holds it,
// because ~SerialPort calls Close.
KSError KS_resetKernel(DWORD) {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    kit.ports.clear();
    kit.blocks.clear();
    return KS_OK;
}

KSError KS_getDriverVersion(DWORD* version) {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    if (!kit.open) {
        return KSERROR_DRIVER_NOT_OPEN;
    }
    *version = kKitDriverVersion;
    return KS_OK;
}

KSError KS_getErrorString(KSError code, const char** text, DWORD) {
    static const std::map<KSError, const char*> names = {
        {KS_OK, "KS_OK"},
        {KSERROR_DRIVER_NOT_OPEN, "KSERROR_DRIVER_NOT_OPEN"},
        {KSERROR_BAD_HANDLE, "KSERROR_BAD_HANDLE"},
        {KSERROR_BAD_PARAMETER, "KSERROR_BAD_PARAMETER"},
        {KSERROR_ALREADY_EXISTS, "KSERROR_ALREADY_EXISTS"},
        {KSERROR_OPEN_PORT_FAILED, "KSERROR_OPEN_PORT_FAILED"},
        {KSERROR_PORT_BUSY, "KSERROR_PORT_BUSY"},
        {KSERROR_PORT_SETTINGS, "KSERROR_PORT_SETTINGS"},
        {KSERROR_TRANSMIT_FAILED, "KSERROR_TRANSMIT_FAILED"},
        {KSERROR_TIMEOUT, "KSERROR_TIMEOUT"},
        {KSERROR_LINE_LOST, "KSERROR_LINE_LOST"},
    };
    const auto it = names.find(code);
    *text = it == names.end() ? "KSERROR_UNKNOWN" : it->second;
    // The text is set even for an unknown code ("KSERROR_UNKNOWN"), so the caller can always print
    // it.
    return it == names.end() ? KSERROR_BAD_PARAMETER : KS_OK;
}

KSError KS_createSharedMem(void** appPtr, void** sysPtr, const char* name, DWORD size, DWORD) {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    if (!kit.open) {
        return KSERROR_DRIVER_NOT_OPEN;
    }
    if (name == nullptr || size == 0) {
        return KSERROR_BAD_PARAMETER;
    }
    // operator[] inserts an empty entry for a new name, which is then filled; a name already
    // holding a block is refused. Both pointers are the same address, since the kit runs
    // in-process.
    auto& block = kit.blocks[name];
    if (block) {
        return KSERROR_ALREADY_EXISTS;
    }
    block = std::make_unique<BYTE[]>(size);
    *appPtr = block.get();
    *sysPtr = block.get();
    return KS_OK;
}

// Blocks are found by their address, with a linear search over all names.
KSError KS_freeSharedMem(void* appPtr) {
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    for (auto it = kit.blocks.begin(); it != kit.blocks.end(); ++it) {
        if (it->second.get() == appPtr) {
            kit.blocks.erase(it);
            return KS_OK;
        }
    }
    return KSERROR_BAD_HANDLE;
}

KSError KS_openSerialPort(KSHandle* handle, const char* port, const char* settings, DWORD) {
    KSLineSettings line{};
    if (port == nullptr || !ParseSettings(settings, line)) {
        return KSERROR_BAD_PARAMETER;
    }
    // Any name that is not COMn (n from 1 to 99) resolves to empty and fails here, before any
    // device is touched.
    const std::string device = ResolvePortName(port);
    if (device.empty()) {
        return KSERROR_OPEN_PORT_FAILED;
    }
    // The device is opened and configured without the kit lock. If a step fails, kitPort is
    // dropped, and its destructor closes the line.
    auto kitPort = std::make_shared<KitPort>();
    const PortError opened = kitPort->line.Open(device);
    if (opened != PortError::None) {
        return opened == PortError::Busy ? KSERROR_PORT_BUSY : KSERROR_OPEN_PORT_FAILED;
    }
    kitPort->state.structSize = sizeof(KSPortState);
    kitPort->state.dataBits = line.dataBits;
    kitPort->state.stopBits = line.stopBits;
    kitPort->state.parity = static_cast<BYTE>(line.parity);
    if (!ApplyLine(*kitPort, line)) {
        return KSERROR_PORT_SETTINGS;
    }
    Kit& kit = TheKit();
    std::lock_guard lock(kit.mutex);
    // The open flag is checked only after the device is open; if the driver was closed in between,
    // the new port is discarded.
    if (!kit.open) {
        return KSERROR_DRIVER_NOT_OPEN;
    }
    *handle = kit.nextHandle++;
    kit.ports[*handle] = std::move(kitPort);
    return KS_OK;
}

KSError KS_closePort(KSHandle handle) {
    std::shared_ptr<KitPort> port;
    {
        Kit& kit = TheKit();
        std::lock_guard lock(kit.mutex);
        const auto it = kit.ports.find(handle);
        if (it == kit.ports.end()) {
            return KSERROR_BAD_HANDLE;
        }
        // The port is removed under the lock but closed after it is released, so restoring the
        // terminal settings does not hold up other calls.
        port = std::move(it->second);
        kit.ports.erase(it);
    }
    port->line.Close();
    return KS_OK;
}

KSError KS_getPortState(KSHandle handle, KSPortState* state, DWORD) {
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (port) {
        *state = port->state;
    }
    return error;
}

KSError KS_setPortState(KSHandle handle, const KSPortState* state, DWORD) {
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (!port) {
        return error;
    }
    // Only the four time-out fields are taken; speed and framing change only through
    // KS_PORT_SET_LINE.
    if (state->structSize != sizeof(KSPortState)) {
        return KSERROR_BAD_PARAMETER;
    }
    port->state.recvTimeoutBase = state->recvTimeoutBase;
    port->state.recvTimeoutPerByte = state->recvTimeoutPerByte;
    port->state.xmitTimeoutBase = state->xmitTimeoutBase;
    port->state.xmitTimeoutPerByte = state->xmitTimeoutPerByte;
    return KS_OK;
}

KSError KS_execPortCommand(KSHandle handle, int command, const void* param, DWORD) {
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (!port) {
        return error;
    }
    switch (command) {
    case KS_PORT_CLEAR_RECEIVE:
        // Echo bytes count as received data, so clearing the receive side drops them too.
        port->echo.clear();
        return port->line.FlushInput() ? KS_OK : KSERROR_LINE_LOST;
    case KS_PORT_SET_LINE:
        if (param == nullptr) {
            return KSERROR_BAD_PARAMETER;
        }
        return ApplyLine(*port, *static_cast<const KSLineSettings*>(param)) ? KS_OK : KSERROR_PORT_SETTINGS;
    default:
        return KSERROR_BAD_PARAMETER;
    }
}

KSError KS_xmitPort(KSHandle handle, DWORD, const void* bytes, DWORD count, DWORD* sent, DWORD) {
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (!port) {
        return error;
    }
    const auto* data = static_cast<const BYTE*>(bytes);
    bool ok = true;
    if (port->baud == kSlowInitBaud) {
        // Slow-init bytes go out one at a time and stop at the first failure. sent is then 0,
        // never a partial count.
        for (DWORD i = 0; i < count && ok; ++i) {
            ok = SendSlowInitByte(port->line, port->slowInit, data[i], port->echo);
        }
    } else {
        ok = port->line.Write(data, count);
    }
    if (sent != nullptr) {
        *sent = ok ? count : 0;
    }
    return ok ? KS_OK : KSERROR_TRANSMIT_FAILED;
}

KSError KS_recvPort(KSHandle handle, DWORD, void* buffer, DWORD count, DWORD* received, DWORD flags) {
    *received = 0;
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (!port) {
        return error;
    }
    if ((flags & KSF_CLEAR_BUFFER) != 0) {
        port->echo.clear();
        port->line.FlushInput();
    }
    auto* dst = static_cast<BYTE*>(buffer);
    DWORD done = 0;
    // Echo bytes are delivered before any line data and count towards count.
    for (; done < count && !port->echo.empty(); ++done) {
        dst[done] = port->echo.front();
        port->echo.pop_front();
    }
    if ((flags & KSF_USE_TIMEOUTS) != 0) {
        // The deadline is the base plus the per-byte time for the full count, even when echo bytes
        // already filled part of it. For example, base 500000 plus per-byte 1000 × 10 bytes gives
        // 50 ms + 1 ms = 51 ms. The per-byte product is done in 64 bits so that it cannot overflow
        // a DWORD.
        const auto wait = FromKitUnits(port->state.recvTimeoutBase) +
                          FromKitUnits(std::uint64_t{port->state.recvTimeoutPerByte} * count);
        done += port->line.Read(dst + done, count - done, SerialPort::Clock::now() + wait);
    } else {
        // Without time-outs, only bytes already waiting are taken, so a short answer returns
        // KSERROR_TIMEOUT at once.
        done += port->line.ReadWaiting(dst + done, count - done);
    }
    *received = done;
    // A partial receive still reports its bytes in *received alongside KSERROR_TIMEOUT.
    return done == count ? KS_OK : KSERROR_TIMEOUT;
}

KSError KS_cancelPort(KSHandle handle) {
    KSError error = KS_OK;
    const auto port = FindPort(handle, error);
    if (port) {
        // The cancel signal stays raised until the port's next Open, so later receives and sends
        // on this port also end early.
        port->line.Interrupt();
    }
    return error;
}
