#pragma once
// Windows version detection, and the kernel drivers the link needs on Windows 95 and NT 4.
#include "WinTypes.h"

// Sets exactly one of the g_IsWin* flags and returns 1; 0 when the version is not recognised.
int DetectWindowsVersion();

// Makes the WinDriver kernel driver available: 1, or -1 after a message box saying why not.
int LoadWinDriver();

// Releases the WinRT driver number n and gives the serial port back to the system's serial
// driver; FALSE when the virtual-device loader cannot be opened.
BOOL ReleaseWinRT(int n);
