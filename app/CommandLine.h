#pragma once
// The two start switches: "/LC" (language-generation mode) and "/KELM" (KELM family preselected).
#include <span>
#include <string>

// args: the command line without the program name. A switch counts only when it is the whole command
// line, spelled exactly; anything else is no switch. Sets g_LanguageEditMode and g_DeviceFamily.
void ApplyCommandLine(std::span<const std::string> args);
