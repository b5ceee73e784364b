#pragma once
// Our own driver kit: the KS_* calls the MOR link makes, carried out in-process over the serial port.
// Every call returns KS_OK or an error code whose name KS_getErrorString gives.
#include "WinTypes.h"

#include <cstddef>

using KSError = DWORD;
using KSHandle = DWORD;

inline constexpr KSError KS_OK = 0;
inline constexpr KSError KSERROR_DRIVER_NOT_OPEN = 0x0101;
inline constexpr KSError KSERROR_BAD_HANDLE = 0x0102;
inline constexpr KSError KSERROR_BAD_PARAMETER = 0x0103;
inline constexpr KSError KSERROR_ALREADY_EXISTS = 0x0104;
inline constexpr KSError KSERROR_OPEN_PORT_FAILED = 0x0201;
inline constexpr KSError KSERROR_PORT_BUSY = 0x0202;
inline constexpr KSError KSERROR_PORT_SETTINGS = 0x0203;
inline constexpr KSError KSERROR_TRANSMIT_FAILED = 0x0204;
inline constexpr KSError KSERROR_TIMEOUT = 0x0205;
inline constexpr KSError KSERROR_LINE_LOST = 0x0206;

// Flags of the port calls.
inline constexpr DWORD KSF_NO_CONTEXT = 0x4;
inline constexpr DWORD KSF_USE_TIMEOUTS = 0x400;
inline constexpr DWORD KSF_CLEAR_BUFFER = 0x800;
inline constexpr DWORD KSF_SHARED_BUFFER = 0x20000;

// Port commands.
inline constexpr int KS_PORT_CLEAR_RECEIVE = 9;
inline constexpr int KS_PORT_SET_LINE = 12;

struct KSLineSettings {
    DWORD baudRate;
    char parity;
    BYTE dataBits;
    BYTE stopBits;
};

// Port state; the link changes only the time-outs (base and per byte, in units of 100 ns).
struct KSPortState {
    DWORD structSize;
    DWORD baudRate;
    DWORD dataBits;
    DWORD stopBits;
    DWORD parity;
    DWORD recvTimeoutBase;
    DWORD recvTimeoutPerByte;
    DWORD xmitTimeoutBase;
    DWORD xmitTimeoutPerByte;
    DWORD reserved[12];
};
static_assert(sizeof(KSPortState) == 84);

// The block shared by the link and the kit's port.
inline constexpr std::size_t kKitBlockSize = 524;
inline constexpr std::size_t kKitPortHandleOffset = 0;
inline constexpr std::size_t kKitReceiveOffset = 8;
inline constexpr std::size_t kKitTransmitOffset = 264;
inline constexpr std::size_t kKitAreaSize = 256;
inline constexpr std::size_t kKitReceivedCountOffset = 520;

inline constexpr DWORD kKitDriverVersion = 0x0503;

KSError KS_openDriver();
KSError KS_closeDriver();
KSError KS_resetKernel(DWORD flags);
KSError KS_getDriverVersion(DWORD* version);
KSError KS_getErrorString(KSError code, const char** text, DWORD language);

KSError KS_createSharedMem(void** appPtr, void** sysPtr, const char* name, DWORD size, DWORD flags);
KSError KS_freeSharedMem(void* appPtr);

// port is a port name ("COM1"), settings "baud,parity,data bits,stop bits" ("5,n,8,1").
KSError KS_openSerialPort(KSHandle* handle, const char* port, const char* settings, DWORD flags);
KSError KS_closePort(KSHandle handle);
KSError KS_getPortState(KSHandle handle, KSPortState* state, DWORD flags);
KSError KS_setPortState(KSHandle handle, const KSPortState* state, DWORD flags);
KSError KS_execPortCommand(KSHandle handle, int command, const void* param, DWORD flags);
KSError KS_xmitPort(KSHandle handle, DWORD channel, const void* bytes, DWORD count, DWORD* sent, DWORD flags);
KSError KS_recvPort(KSHandle handle, DWORD channel, void* buffer, DWORD count, DWORD* received, DWORD flags);
// From any thread: the port's receive or send under way, and every later one, returns at once with
// what it has (the link's stop, which must not wait out a receive time-out).
KSError KS_cancelPort(KSHandle handle);
