/*
 * Maps the command numbers of menus, accelerator keys and toolbar buttons onto the MainCommand
 * they stand for, and decides per device family and mode whether a command does anything. Several
 * numbers share one command, so a menu item, its key and its button reach the same handler, and
 * every help number leads to About. MainCommandOf searches a fixed table linearly, and CommandRuns
 * is a pure switch over the command.
 */
#include "MainCommands.h"

#include "Commands.h"
#include "Globals.h"

#include <array>

namespace {

struct CommandAlias {
    UINT id;
    MainCommand command;
};

// Entries are searched in order and the first match wins, so a number listed twice would only ever
// reach its first command.
constexpr std::array kAliases{
    CommandAlias{ID_EXIT, MainCommand::Exit},
    CommandAlias{ID_CONNECT, MainCommand::Connect},
    CommandAlias{ID_ACCEL_CONNECT, MainCommand::Connect},
    CommandAlias{ID_TOOL_CONNECT, MainCommand::Connect},
    CommandAlias{ID_DISCONNECT, MainCommand::Disconnect},
    CommandAlias{ID_TOOL_DISCONNECT, MainCommand::Disconnect},
    CommandAlias{ID_ACCEL_DISCONNECT, MainCommand::Disconnect},
    CommandAlias{ID_SHOW_PARAMETERS, MainCommand::ShowParameters},
    CommandAlias{ID_CHANGE_PARAMETERS, MainCommand::ChangeParameters},
    CommandAlias{ID_INIT_ANGLES, MainCommand::InitAngles},
    CommandAlias{ID_ACCEL_INIT_ANGLES, MainCommand::InitAngles},
    CommandAlias{ID_CURRENT_VALUES, MainCommand::CurrentValues},
    CommandAlias{ID_ACCEL_CURRENT_VALUES, MainCommand::CurrentValues},
    CommandAlias{ID_TOOL_CURRENT_VALUES, MainCommand::CurrentValues},
    CommandAlias{ID_SET_OUTPUTS, MainCommand::SetOutputs},
    CommandAlias{ID_ACCEL_SET_OUTPUTS, MainCommand::SetOutputs},
    CommandAlias{ID_TOOL_SET_OUTPUTS, MainCommand::SetOutputs},
    CommandAlias{ID_ACCEL_SET_OUTPUTS_ALT, MainCommand::SetOutputs},
    CommandAlias{ID_ERROR_MEMORY, MainCommand::ErrorMemory},
    CommandAlias{ID_ACCEL_ERROR_MEMORY, MainCommand::ErrorMemory},
    CommandAlias{ID_MISUSE, MainCommand::Misuse},
    CommandAlias{ID_SERIAL_INTERFACE, MainCommand::SerialInterface},
    CommandAlias{ID_ADDRESS, MainCommand::Address},
    CommandAlias{ID_CHOOSE_LANGUAGE, MainCommand::ChooseLanguage},
    CommandAlias{ID_CHOOSE_PRINTER, MainCommand::ChoosePrinter},
    CommandAlias{ID_SAVE_LANGUAGE, MainCommand::SaveLanguage},
    CommandAlias{ID_EDIT_STRINGS, MainCommand::EditStrings},
    CommandAlias{ID_READ_FLASH, MainCommand::ReadFlash},
    CommandAlias{ID_WRITE_FLASH, MainCommand::WriteFlash},
    CommandAlias{ID_ACCEL_WRITE_FLASH, MainCommand::WriteFlash},
    CommandAlias{ID_ABOUT, MainCommand::About},
    CommandAlias{ID_HELP_INDEX, MainCommand::About},
    CommandAlias{ID_HELP_USING, MainCommand::About},
    CommandAlias{ID_HELP_CONTEXT, MainCommand::About},
};

} // namespace

MainCommand MainCommandOf(UINT id) {
    for (const CommandAlias& alias : kAliases) {
        if (alias.id == id)
            return alias.command;
    }
    // An unlisted number yields None, which CommandRuns answers with FALSE through its default
    // branch.
    return MainCommand::None;
}

BOOL CommandRuns(MainCommand command, BYTE family, BOOL languageEditMode) {
    switch (command) {
    case MainCommand::Connect:
    case MainCommand::Disconnect:
    case MainCommand::InitAngles:
    case MainCommand::ChooseLanguage:
        // These four commands are refused in the language-generation mode for every family, and
        // run otherwise.
        return !languageEditMode;
    case MainCommand::ShowParameters:
    case MainCommand::ChangeParameters:
        // Refused only when both hold. Example: a MOR run in the language-generation mode still
        // shows and changes parameters, while a KELM run in that mode does neither.
        return !(languageEditMode && family == kFamilyKelm);
    case MainCommand::ReadFlash:
    case MainCommand::WriteFlash:
        // The flash commands are refused for KELM in every mode and allowed for every other
        // family, even in the language-generation mode.
        return family != kFamilyKelm;
    default:
        // All remaining commands run in every family and mode; None never runs.
        return command != MainCommand::None;
    }
}
