/*
 * Tells the Windows versions apart by setting one g_Is* flag, and prepares or releases the kernel
 * drivers the link uses on Windows 95 and NT 4. DetectWindowsVersion has to run first, because
 * LoadWinDriver and ReleaseWinRT only read the flags. On Windows 95 they go through the
 * virtual-device loader, and on NT 4 they swap services with two net commands. On any other
 * version they do nothing and report success.
 */
#include "DriverLoading.h"

#include "DelayClock.h"
#include "Globals.h"
#include "UiServices.h"
#include "WindowsServices.h"

#include <array>
#include <chrono>
#include <string>

namespace {

constexpr std::chrono::milliseconds kNetCommandPause{500};

// Results 1 to 8 of the virtual-device loader's load request.
constexpr std::array<const char*, 8> kVxdLoadErrors = {
    "Not enough memory\n",      "Loader could not reenter DOS\n",
    "Could not find device\n",  "Error reading device\n",
    "Device already loaded\n",  "Not a valid device\n",
    "Device refuses to load\n", "Device not found\n",
};
const char* const kVxdUnknownError = "Default";
const char* const kWinDriverVxd = "\\VMM32\\WINDRVR.VXD";
const char* const kWinRtDevice = "WRTDEV";

// The second command runs only after a half-second pause behind the first.
void RunNetCommands(const char* first, const char* second) {
    Windows().RunNetCommand(first);
    SleepFor(kNetCommandPause);
    Windows().RunNetCommand(second);
}

int LoadWinDriverVxd() {
    if (const DWORD error = Windows().OpenVxdLoader(); error != 0) {
        Ui().MessageBox("Fehlercode: " + std::to_string(error));
        return -1;
    }
    const WORD result = Windows().LoadVxd(Windows().SystemDirectory() + kWinDriverVxd);
    if (result == 0) {
        return 1;
    }
    // Result 0 returned above, so results 1 to 8 index from 0: e.g. 5 shows "Device already
    // loaded", and any result above 8 shows kVxdUnknownError.
    Ui().MessageBox(result <= kVxdLoadErrors.size() ? kVxdLoadErrors[result - 1] : kVxdUnknownError);
    return -1;
}

} // namespace

int DetectWindowsVersion() {
    // Cleared first, so a failed query or an unknown platform leaves no flag set.
    g_IsWin95 = g_IsWin98Me = g_IsNT4 = g_IsWin2000 = g_IsWinXP = 0;
    const std::optional<OsVersion> version = Windows().QueryVersion();
    if (!version) {
        return 0;
    }
    const auto [platform, major, minor] = *version;
    switch (platform) {
    // Version 4.0 sets g_IsWin95, while 4.10 or any major version above 4 sets g_IsWin98Me.
    case OsPlatform::Windows9x:
        (major > 4 || (major == 4 && minor != 0) ? g_IsWin98Me : g_IsWin95) = 1;
        return 1;
    case OsPlatform::NT:
        if (major <= 4) {
            g_IsNT4 = 1;
        } else if (major == 5 && minor == 0) {
            g_IsWin2000 = 1;
        } else {
            g_IsWinXP = 1;
        }
        return 1;
    case OsPlatform::Other:
        break;
    }
    return 0;
}

int LoadWinDriver() {
    if (g_IsWin95) {
        return LoadWinDriverVxd();
    }
    if (g_IsNT4) {
        RunNetCommands("stop serial", "start windriver");
    }
    return 1;
}

BOOL ReleaseWinRT(int n) {
    if (g_IsWin95) {
        if (Windows().OpenVxdLoader() != 0) {
            return FALSE;
        }
        // The device name carries n, e.g. n = 2 unloads "WRTDEV2"; TRUE follows once the loader
        // has opened, whatever the unload returns.
        Windows().UnloadVxd(kWinRtDevice + std::to_string(n));
        return TRUE;
    }
    if (g_IsNT4) {
        RunNetCommands("stop winrt", "start serial");
    }
    return TRUE;
}
