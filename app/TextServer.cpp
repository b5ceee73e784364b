/*
 * Answers texts by id from two slot tables, the language in use and the base language, each
 * indexed by id minus kFirstLanguageId. It falls back to the built-in table and then to the
 * default text. LoadLanguageFile reads a whole file and parses its entries into one table, chosen
 * by g_LoadAsReference. SaveLanguageFile builds a file image from LoadText for every slot and
 * replaces the file on disk. m_Info carries the file name that loading uses and the header that
 * saving writes; InitLanguage or SelectLanguage sets the name before a load.
 */
#include "TextServer.h"

#include "FileIo.h"
#include "Globals.h"
#include "StringTable.h"
#include "UiServices.h"

#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

// Ids above this always give the default text.
constexpr UINT kLastTextId = 40000;

std::string FileMessage(const std::string& what, const std::string& path, std::error_code error) {
    // The action, the path, a colon and line break, then the system's text for the error.
    return what + " " + path + ":\n" + error.message();
}

} // namespace

bool NamesLanguageFile() {
    // An empty name, or one containing "default" anywhere (case-sensitive), means the built-in
    // texts.
    return g_LanguageName[0] != '\0' && std::strstr(g_LanguageName, "default") == nullptr;
}

// Both tables start with kLanguageSlots empty slots, so a language id always indexes inside them.
CTextServer::CTextServer() : m_CurrentTexts(kLanguageSlots), m_ReferenceTexts(kLanguageSlots) {}

const std::string* CTextServer::Slot(const TextTable& table, UINT id) {
    // Callers check IsLanguageId first; there is no range check here.
    const auto& entry = table[id - kFirstLanguageId];
    return entry ? &*entry : nullptr;
}

std::string CTextServer::BuiltInOrDefault(UINT id) {
    const char* text = BuiltInText(id);
    return text ? text : kDefaultText;
}

std::string CTextServer::LoadText(UINT id) const {
    // Above 40000 even the built-in table is not consulted.
    if (id > kLastTextId) {
        return kDefaultText;
    }
    if (IsLanguageId(id)) {
        // Order of lookup: language in use, base language, built-in table, default text.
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
    // An empty string is still a stored text, so it hides the base-language and built-in texts for
    // that id.
    m_CurrentTexts[id - kFirstLanguageId] = text;
    return TRUE;
}

BOOL CTextServer::InitLanguage() {
    // InitLanguage always takes the MOR family name, unlike SelectLanguage. The name is set even
    // when no file is then loaded, so HasLanguageFile reports TRUE afterwards.
    m_Info.fileName = LanguageFileName(g_LanguageNumber, kFamilyMor);
    // Clearing the flag makes the load go into the language in use.
    g_LoadAsReference = FALSE;
    return NamesLanguageFile() ? LoadLanguageFile() : FALSE;
}

BOOL CTextServer::SelectLanguage(BOOL load, const LanguageInfo& info) {
    if (!load) {
        // Clearing the record empties the file name, so HasLanguageFile turns FALSE; the text
        // tables keep their contents.
        m_Info = {};
        return TRUE;
    }
    m_Info = info;
    // The file name comes from the current number and family, replacing whatever info carried.
    m_Info.fileName = LanguageFileName(g_LanguageNumber, g_DeviceFamily);
    return LoadLanguageFile();
}

BOOL CTextServer::LoadLanguageFile() {
    const std::string path = g_BaseDir + m_Info.fileName;
    std::vector<BYTE> bytes;
    // A read failure shows a message and leaves both tables as they were.
    if (auto error = ReadWholeFile(path, bytes)) {
        Ui().MessageBox(FileMessage("Cannot open the file", path, error), MsgButtons::Ok, MsgIcon::Error);
        return FALSE;
    }
    TextTable& target = g_LoadAsReference ? m_ReferenceTexts : m_CurrentTexts;
    // The path was built from m_Info before this point, so clearing the record for a base-language
    // load cannot change which file is read.
    if (g_LoadAsReference) {
        m_Info = {};
    }
    LanguageFileParse parse =
        ParseLanguageEntries(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parse.ok) {
        // A parse failure empties the whole target table, including texts from earlier loads.
        target.assign(kLanguageSlots, std::nullopt);
        return FALSE;
    }
    // On success, slots the file does not mention keep their previous texts.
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
    // Existence is checked only to choose the message wording.
    const char* what = ::access(path.c_str(), F_OK) == 0 ? "Cannot write the file" : "Cannot create the file";
    if (auto error = ReplaceFile(
            path, std::span(reinterpret_cast<const BYTE*>(image.bytes.data()), image.bytes.size()))) {
        Ui().MessageBox(FileMessage(what, path, error), MsgButtons::Ok, MsgIcon::Error);
        return FALSE;
    }
    return TRUE;
}

void CTextServer::FreeTexts() {
    // Only the language in use is cleared; base-language texts stay.
    m_CurrentTexts.assign(kLanguageSlots, std::nullopt);
}

std::string CTextServer::GetBaseText(UINT id) const {
    if (IsLanguageId(id)) {
        // The language in use is skipped here, so edits made at run time never show as base text.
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
