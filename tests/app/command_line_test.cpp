/*
 * Checks that ApplyCommandLine sets both language edit mode and family on every call, and that
 * only a single argument equal to "/LC" or "/KELM", in that exact case and with no spaces,
 * switches anything on.
 */
#include "CommandLine.h"
#include "Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SwitchCase {
    std::vector<std::string> args;
    BOOL languageEditMode;
    BYTE family;
};

const SwitchCase kSwitchCases[] = {
    {{"/LC"}, TRUE, kFamilyMor},
    {{"/KELM"}, FALSE, kFamilyKelm},
    {{}, FALSE, kFamilyMor},
    {{"/lc"}, FALSE, kFamilyMor},
    {{"/kelm"}, FALSE, kFamilyMor},
    {{" /KELM"}, FALSE, kFamilyMor},
    {{"/KELM "}, FALSE, kFamilyMor},
    {{"/LC /KELM"}, FALSE, kFamilyMor},
    {{"/LC", "/KELM"}, FALSE, kFamilyMor},
    {{"/KELM", "/KELM"}, FALSE, kFamilyMor},
    {{"-KELM"}, FALSE, kFamilyMor},
    {{""}, FALSE, kFamilyMor},
};

TEST(CommandLine, OnlyAnExactWholeCommandLineIsASwitch) {
    for (const SwitchCase& c : kSwitchCases) {
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += "[" + arg + "]";
        }
        SCOPED_TRACE(shown);
        // Both globals start opposite to their defaults, so a case that leaves one untouched
        // fails.
        g_LanguageEditMode = TRUE;
        g_DeviceFamily = kFamilyKelm;

        ApplyCommandLine(c.args);

        EXPECT_EQ(g_LanguageEditMode, c.languageEditMode);
        EXPECT_EQ(g_DeviceFamily, c.family);
    }
}

} // namespace
