#pragma once
// Entries of the main window's Current Values and Set outputs commands: the dialog of the
// controller family, modal, with the main window as parent. mainWindow receives what the dialogs
// forward (WM_LINK_TERMINATED, WM_OPEN_ERROR_MEMORY). Accepted or Rejected.
#include "WinTypes.h"

class QWidget;

int RunCurrentValues(QWidget* parent, HWND mainWindow);
int RunSetOutputs(QWidget* parent, HWND mainWindow);
