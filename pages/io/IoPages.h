#pragma once
// Registers the parameter-sheet pages of this library with the sheet.

void RegisterIoPages();
