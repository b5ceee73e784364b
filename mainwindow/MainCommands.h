#pragma once
// What each command number of the menus, accelerators and toolbar does in the main window, and
// in which runs a command does nothing.
#include "WinTypes.h"

enum class MainCommand {
    None,
    Exit,
    Connect,
    Disconnect,
    ShowParameters,
    ChangeParameters,
    InitAngles,
    CurrentValues,
    SetOutputs,
    ErrorMemory,
    Misuse,
    SerialInterface,
    Address,
    ChooseLanguage,
    ChoosePrinter,
    SaveLanguage,
    EditStrings,
    ReadFlash,
    WriteFlash,
    About,
};

// The command a menu item, key or toolbar button stands for; None when it has no handler.
MainCommand MainCommandOf(UINT id);

// FALSE when the command does nothing in a run of this family and mode: the link commands, the
// angle initialisation and the language choice in the language-generation mode (no link object
// exists there, and the KELM parameter commands would need one), the flash commands for KELM.
BOOL CommandRuns(MainCommand command, BYTE family, BOOL languageEditMode);
