/*
 * Picks the dialog class from g_DeviceFamily: Kelm controllers get the Kelm dialogs and every
 * other family gets the MOR ones. Each dialog runs modally on the stack, and its exec result is
 * returned.
 */
#include "LiveValuesEntry.h"

#include "CurrentValuesKelm.h"
#include "CurrentValuesMor.h"
#include "Globals.h"
#include "SetOutputsKelm.h"
#include "SetOutputsMor.h"

namespace {

// What the main window passes to the set-outputs dialogs.
constexpr BYTE kSetOutputsValue = 120;

} // namespace

int RunCurrentValues(QWidget* parent, HWND mainWindow) {
    if (g_DeviceFamily == kFamilyKelm) {
        CCurrentValuesKelmDlg dialog(parent, mainWindow);
        return dialog.exec();
    }
    CCurrentValuesMorDlg dialog(parent, mainWindow);
    return dialog.exec();
}

int RunSetOutputs(QWidget* parent, HWND mainWindow) {
    if (g_DeviceFamily == kFamilyKelm) {
        // Both set-outputs dialogs receive the same fixed kSetOutputsValue.
        CSetOutputsKelmDlg dialog(parent, mainWindow, kSetOutputsValue);
        return dialog.exec();
    }
    CSetOutputsMorDlg dialog(parent, mainWindow, kSetOutputsValue);
    return dialog.exec();
}
