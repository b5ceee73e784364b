#pragma once
// The Windows version and the Windows services the program calls on. On Linux the version is the
// newest system the program knows (Windows XP), so the program takes its current paths; the "net"
// commands and the virtual-device loader only record what they were asked and run nothing.
// Tests make the layer report other versions and failures.
#include "WinTypes.h"

#include <optional>
#include <string>
#include <vector>

enum class OsPlatform { Windows9x, NT, Other };

struct OsVersion {
    OsPlatform platform;
    DWORD major;
    DWORD minor;
};

inline constexpr OsVersion kWindowsXp{OsPlatform::NT, 5, 1};

class WindowsServices {
  public:
    // nullopt when the system tells no version.
    std::optional<OsVersion> QueryVersion() const { return m_version; }
    std::string SystemDirectory() const;
    // "net <arguments>", minimised and not activated; false when it cannot be started.
    bool RunNetCommand(const std::string& arguments);
    // Opens the virtual-device loader: 0, or the Windows error number.
    DWORD OpenVxdLoader();
    // Loader requests on an opened loader: 0, or the loader's result code.
    WORD LoadVxd(const std::string& path);
    WORD UnloadVxd(const std::string& name);

    // What the layer was asked, in order: "net <arguments>", "open VXDLDR", "load <path>",
    // "unload <name>".
    const std::vector<std::string>& Requests() const { return m_requests; }

    void ReportVersion(std::optional<OsVersion> version) { m_version = version; }
    void SetNetCommandsFail(bool fail) { m_netFails = fail; }
    void SetVxdLoaderOpenError(DWORD error) { m_openError = error; }
    void SetVxdResult(WORD result) { m_vxdResult = result; }
    // Back to Windows XP, nothing failing, nothing recorded.
    void Reset() { *this = WindowsServices(); }

  private:
    std::optional<OsVersion> m_version = kWindowsXp;
    bool m_netFails = false;
    DWORD m_openError = 0;
    WORD m_vxdResult = 0;
    std::vector<std::string> m_requests;
};

// The one instance of the program; used on the user-interface thread.
WindowsServices& Windows();
