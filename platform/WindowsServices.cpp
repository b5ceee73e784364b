/*
 * Records each request in m_requests, prefixed by its kind, and answers with the results that
 * tests set; no command or loader runs. Windows() returns a single function-local static instance.
 */
#include "WindowsServices.h"

namespace {
const char* const kSystemDirectory = "C:\\WINDOWS\\SYSTEM";
} // namespace

std::string WindowsServices::SystemDirectory() const {
    return kSystemDirectory;
}

bool WindowsServices::RunNetCommand(const std::string& arguments) {
    // The command is recorded even when m_netFails makes the call report failure.
    m_requests.push_back("net " + arguments);
    return !m_netFails;
}

DWORD WindowsServices::OpenVxdLoader() {
    m_requests.emplace_back("open VXDLDR");
    return m_openError;
}

WORD WindowsServices::LoadVxd(const std::string& path) {
    m_requests.push_back("load " + path);
    return m_vxdResult;
}

WORD WindowsServices::UnloadVxd(const std::string& name) {
    m_requests.push_back("unload " + name);
    return m_vxdResult;
}

WindowsServices& Windows() {
    static WindowsServices services;
    return services;
}
