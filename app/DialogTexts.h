#pragma once
// Texts of the text server as Qt strings, for windows.
#include "WinTypes.h"

#include <QString>

QString LoadQText(UINT textId);
// Stores a language text; false for an id the server does not hold.
bool StoreQText(UINT textId, const QString& text);
// A message box with the text of the id.
void ShowTextMessage(UINT textId);
