/*
 * Sets both globals on every call: only a lone "/LC" turns on language-edit mode, and only a lone
 * "/KELM" selects the KELM family; any other input leaves both at their defaults.
 */
#include "CommandLine.h"

#include "Globals.h"

namespace {

constexpr const char* kLanguageEditSwitch = "/LC";
constexpr const char* kKelmSwitch = "/KELM";

bool IsWholeCommandLine(std::span<const std::string> args, const char* switchText) {
    return args.size() == 1 && args[0] == switchText;
}

} // namespace

void ApplyCommandLine(std::span<const std::string> args) {
    g_LanguageEditMode = IsWholeCommandLine(args, kLanguageEditSwitch) ? TRUE : FALSE;
    g_DeviceFamily = IsWholeCommandLine(args, kKelmSwitch) ? kFamilyKelm : kFamilyMor;
}
