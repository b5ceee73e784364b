#include "TextServer.h"

#include "Globals.h"
#include "StringTable.h"
#include "UiServices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

// Ids above this always give the default text.
constexpr UINT kLastTextId = 40000;

std::string FileErrorText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ":\n" + std::generic_category().message(error);
}

struct FileRead {
    std::optional<std::string> bytes;
    std::string error; // set when the file cannot be opened
};

FileRead ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {std::nullopt, FileErrorText("Cannot open the file", path, errno)};
    }
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return {};
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {std::move(bytes), {}};
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes bytes to a temporary file beside path and renames it over path, so that path holds either
// the old or the new file; returns the error text, or nothing on success.
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return FileErrorText("Cannot create the file", path, errno);
    }
    int error = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return FileErrorText("Cannot write the file", path, error);
    }
    return std::nullopt;
}

} // namespace

bool NamesLanguageFile() {
    return g_LanguageName[0] != '\0' && std::strstr(g_LanguageName, "default") == nullptr;
}

CTextServer::CTextServer() : m_CurrentTexts(kLanguageSlots), m_ReferenceTexts(kLanguageSlots) {}

const std::string* CTextServer::Slot(const TextTable& table, UINT id) {
    const auto& entry = table[id - kFirstLanguageId];
    return entry ? &*entry : nullptr;
}

std::string CTextServer::BuiltInOrDefault(UINT id) {
    const char* text = BuiltInText(id);
    return text ? text : kDefaultText;
}

std::string CTextServer::LoadText(UINT id) const {
    if (id > kLastTextId) {
        return kDefaultText;
    }
    if (IsLanguageId(id)) {
        if (const std::string* text = Slot(m_CurrentTexts, id)) {
            return *text;
        }
        if (const std::string* text = Slot(m_ReferenceTexts, id)) {
            return *text;
        }
    }
    return BuiltInOrDefault(id);
}

BOOL CTextServer::SetText(int id, const std::string& text) {
    if (!IsLanguageId(id)) {
        return FALSE;
    }
    m_CurrentTexts[id - kFirstLanguageId] = text;
    return TRUE;
}

BOOL CTextServer::InitLanguage() {
    m_Info.fileName = LanguageFileName(g_LanguageNumber, kFamilyMor);
    g_LoadAsReference = FALSE;
    return NamesLanguageFile() ? LoadLanguageFile() : FALSE;
}

BOOL CTextServer::SelectLanguage(BOOL load, const LanguageInfo& info) {
    if (!load) {
        m_Info = {};
        return TRUE;
    }
    m_Info = info;
    m_Info.fileName = LanguageFileName(g_LanguageNumber, g_DeviceFamily);
    return LoadLanguageFile();
}

BOOL CTextServer::LoadLanguageFile() {
    FileRead file = ReadWholeFile(g_BaseDir + m_Info.fileName);
    if (!file.error.empty()) {
        Ui().MessageBox(file.error, MsgButtons::Ok, MsgIcon::Error);
    }
    if (!file.bytes) {
        return FALSE;
    }
    TextTable& target = g_LoadAsReference ? m_ReferenceTexts : m_CurrentTexts;
    if (g_LoadAsReference) {
        m_Info = {};
    }
    LanguageFileParse parse = ParseLanguageEntries(*file.bytes);
    if (!parse.ok) {
        target.assign(kLanguageSlots, std::nullopt);
        return FALSE;
    }
    for (LanguageEntry& entry : parse.entries) {
        target[entry.slot] = std::move(entry.text);
    }
    return TRUE;
}

BOOL CTextServer::SaveLanguageFile() {
    LanguageFileImage image =
        BuildLanguageFile(m_Info, [this](int slot) { return LoadText(kFirstLanguageId + slot); });
    if (!image.ok) {
        Ui().MessageBox(image.error, MsgButtons::Ok, MsgIcon::Error);
        return FALSE;
    }
    std::string path = g_BaseDir + LanguageFileName(g_LanguageNumber, g_DeviceFamily);
    if (auto error = ReplaceFile(path, image.bytes)) {
        Ui().MessageBox(*error, MsgButtons::Ok, MsgIcon::Error);
        return FALSE;
    }
    return TRUE;
}

void CTextServer::FreeTexts() {
    m_CurrentTexts.assign(kLanguageSlots, std::nullopt);
}

std::string CTextServer::GetBaseText(UINT id) const {
    if (IsLanguageId(id)) {
        if (const std::string* text = Slot(m_ReferenceTexts, id)) {
            return *text;
        }
    }
    return BuiltInOrDefault(id);
}

BOOL CTextServer::HasResourceText(UINT id) const {
    return BuiltInText(id) != nullptr;
}

BOOL CTextServer::SetLanguageInfo(const LanguageInfo& info) {
    m_Info = info;
    return TRUE;
}
