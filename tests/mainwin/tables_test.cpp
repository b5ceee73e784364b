// The main window's tables: commands, the runs in which they do nothing, keys, tooltips, status-bar
// parts and menus.
#include "Accelerators.h"
#include "Commands.h"
#include "Globals.h"
#include "LedStatusBar.h"
#include "MainCommands.h"
#include "MainToolBar.h"
#include "Menus.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Menu, accelerator and toolbar numbers can all lead to the same MainCommand. The escape, help and
// hidden accelerators map to None, so MainCommandOf gives no command for them.
TEST(MainCommandTable, MenuKeyAndToolbarNumbersReachTheirCommand) {
    const std::pair<UINT, MainCommand> cases[] = {
        {ID_EXIT, MainCommand::Exit},
        {ID_CONNECT, MainCommand::Connect},
        {ID_ACCEL_CONNECT, MainCommand::Connect},
        {ID_TOOL_CONNECT, MainCommand::Connect},
        {ID_TOOL_DISCONNECT, MainCommand::Disconnect},
        {ID_ACCEL_DISCONNECT, MainCommand::Disconnect},
        {ID_ACCEL_INIT_ANGLES, MainCommand::InitAngles},
        {ID_TOOL_CURRENT_VALUES, MainCommand::CurrentValues},
        {ID_ACCEL_SET_OUTPUTS_ALT, MainCommand::SetOutputs},
        {ID_TOOL_SET_OUTPUTS, MainCommand::SetOutputs},
        {ID_ACCEL_ERROR_MEMORY, MainCommand::ErrorMemory},
        {ID_ACCEL_WRITE_FLASH, MainCommand::WriteFlash},
        {ID_HELP_CONTEXT, MainCommand::About},
        {ID_ACCEL_ESCAPE, MainCommand::None},
        {ID_ACCEL_HELP, MainCommand::None},
        {ID_ACCEL_HIDDEN, MainCommand::None},
    };
    for (const auto& [id, command] : cases)
        EXPECT_EQ(MainCommandOf(id), command) << id;
}

// CommandRuns decides from command, family and language-edit flag whether a command acts. Read
// from the rows: Connect runs for MOR only outside language edit, and ShowParameters runs in
// language edit for MOR but not for KELM. ChangeParameters runs for KELM only outside it,
// ReadFlash runs for MOR but not KELM, SaveLanguage runs for KELM in edit, and None never runs.
TEST(MainCommandTable, CommandsThatDoNothingInARun) {
    struct Case {
        MainCommand command;
        BYTE family;
        BOOL languageEdit;
        BOOL runs;
    };
    const Case cases[] = {
        {MainCommand::Connect, kFamilyMor, FALSE, TRUE},
        {MainCommand::Connect, kFamilyMor, TRUE, FALSE},
        {MainCommand::Disconnect, kFamilyKelm, TRUE, FALSE},
        {MainCommand::InitAngles, kFamilyMor, TRUE, FALSE},
        {MainCommand::ChooseLanguage, kFamilyMor, TRUE, FALSE},
        {MainCommand::ShowParameters, kFamilyMor, TRUE, TRUE},
        {MainCommand::ShowParameters, kFamilyKelm, TRUE, FALSE},
        {MainCommand::ChangeParameters, kFamilyKelm, TRUE, FALSE},
        {MainCommand::ChangeParameters, kFamilyKelm, FALSE, TRUE},
        {MainCommand::ReadFlash, kFamilyMor, FALSE, TRUE},
        {MainCommand::ReadFlash, kFamilyKelm, FALSE, FALSE},
        {MainCommand::WriteFlash, kFamilyKelm, FALSE, FALSE},
        {MainCommand::SaveLanguage, kFamilyKelm, TRUE, TRUE},
        {MainCommand::None, kFamilyMor, FALSE, FALSE},
    };
    // Each failure prints the command, family and edit flag, so the failing row can be found in
    // the table.
    for (const Case& c : cases)
        EXPECT_EQ(CommandRuns(c.command, c.family, c.languageEdit), c.runs)
            << static_cast<int>(c.command) << " family " << int(c.family) << " edit " << c.languageEdit;
}

// TranslateAccelerator returns the accelerator number for a key and modifier set in its table, and
// 0 for any other combination.
TEST(Accelerators, KeysOfTheTableAndNothingElse) {
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F2, Qt::NoModifier), ID_ACCEL_CONNECT);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F3, Qt::NoModifier), ID_ACCEL_DISCONNECT);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F7, Qt::NoModifier), ID_ACCEL_INIT_ANGLES);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F, Qt::AltModifier), ID_ACCEL_WRITE_FLASH);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_S, Qt::AltModifier), ID_ACCEL_SET_OUTPUTS_ALT);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_Escape, Qt::NoModifier), ID_ACCEL_ESCAPE);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier), ID_ACCEL_HIDDEN);
    // Keypad and other modifiers do not change an F key; a different modifier set does.
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F2, Qt::KeypadModifier), ID_ACCEL_CONNECT);
    // Ctrl+F2 gives 0, as does F without Alt. F12 with Ctrl alone gives 0 because the hidden key
    // needs Ctrl and Alt together, and F8 has no entry.
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F2, Qt::ControlModifier), 0u);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F, Qt::NoModifier), 0u);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F12, Qt::ControlModifier), 0u);
    EXPECT_EQ(TranslateAccelerator(Qt::Key_F8, Qt::NoModifier), 0u);
}

// ToolTipTextId picks a text number by family for most buttons. Init angles gives 12705 for both
// families, and ID_EXIT has no tooltip text, which is reported as 0.
TEST(ToolBarTips, FamilyDecidesAndInitialisationIsShared) {
    EXPECT_EQ(ToolTipTextId(ID_TOOL_CONNECT, kFamilyMor), 12702u);
    EXPECT_EQ(ToolTipTextId(ID_TOOL_CONNECT, kFamilyKelm), 13600u);
    EXPECT_EQ(ToolTipTextId(ID_ERROR_MEMORY, kFamilyMor), 12708u);
    EXPECT_EQ(ToolTipTextId(ID_ERROR_MEMORY, kFamilyKelm), 13605u);
    EXPECT_EQ(ToolTipTextId(ID_TOOL_SET_OUTPUTS, kFamilyKelm), 13607u);
    EXPECT_EQ(ToolTipTextId(ID_INIT_ANGLES, kFamilyMor), 12705u);
    EXPECT_EQ(ToolTipTextId(ID_INIT_ANGLES, kFamilyKelm), 12705u);
    EXPECT_EQ(ToolTipTextId(ID_EXIT, kFamilyMor), 0u);
}

TEST(StatusBarParts, RightEdgesFollowTheWidth) {
    // At width 800, three quarters gives 600 as the error-LED edge. The two 30-wide LED parts end
    // at 570 and 540, and an 80-wide hardware part leaves the prompt ending at 460. For 601, three
    // quarters is 450.75, which truncates to 450.
    EXPECT_EQ(StatusBarPartEdges(800), (std::array<int, 6>{0, 460, 540, 570, 600, 800}));
    // Three quarters drop the fraction.
    EXPECT_EQ(StatusBarPartEdges(601), (std::array<int, 6>{0, 310, 390, 420, 450, 601}));
    // A wider hardware part takes its room from the prompt.
    EXPECT_EQ(StatusBarPartEdges(800, 150), (std::array<int, 6>{0, 390, 540, 570, 600, 800}));
}

// StatusBarWidthFor must return the smallest width whose prompt edge reaches the prompt length: w
// must fit it and w-1 must not. For prompt 317 with hardware 80, three quarters of 610 truncates
// to 457, and 457-60-80 is 317. At 609 the result is 456, so the edge falls to 316. The cases 317,
// 318 and 319 probe that truncation.
TEST(StatusBarParts, WidthForAPromptIsTheNarrowestThatHoldsIt) {
    for (const auto& [prompt, hardware] : {std::pair{317, 80}, {317, 96}, {318, 96}, {319, 96}, {1, 80}}) {
        const int w = StatusBarWidthFor(prompt, hardware);
        EXPECT_GE(StatusBarPartEdges(w, hardware)[kStatusPartPrompt], prompt) << prompt << " " << hardware;
        EXPECT_LT(StatusBarPartEdges(w - 1, hardware)[kStatusPartPrompt], prompt)
            << prompt << " " << hardware;
    }
}

TEST(Menus, EveryCommandOfAMenuHasAHandlerAndNoCommandRepeats) {
    for (const MenuDef* menu : {&MorMenu(), &KelmMenu()}) {
        // The set is rebuilt for each menu, so the same command may appear once in MOR and once in
        // KELM.
        std::set<unsigned> seen;
        for (const MenuPopupDef& popup : menu->popups) {
            for (const MenuItemDef& item : popup.items) {
                // Entries whose command is 0 carry no command and are skipped before the handler
                // and duplicate checks.
                if (item.command == 0)
                    continue;
                EXPECT_NE(MainCommandOf(item.command), MainCommand::None) << item.command;
                EXPECT_TRUE(seen.insert(item.command).second) << item.command;
            }
        }
    }
}

// Gathers every command of the KELM menu into a set. The address, printer, misuse and flash items
// must be absent, while language save and string editing must be present.
TEST(Menus, KelmHasNoAddressPrinterMisuseOrFlashItems) {
    std::set<unsigned> kelm;
    for (const MenuPopupDef& popup : KelmMenu().popups)
        for (const MenuItemDef& item : popup.items)
            kelm.insert(item.command);
    for (unsigned missing : {ID_ADDRESS, ID_CHOOSE_PRINTER, ID_MISUSE, ID_READ_FLASH, ID_WRITE_FLASH})
        EXPECT_EQ(kelm.count(missing), 0u) << missing;
    EXPECT_EQ(kelm.count(ID_SAVE_LANGUAGE), 1u);
    EXPECT_EQ(kelm.count(ID_EDIT_STRINGS), 1u);
}

} // namespace
