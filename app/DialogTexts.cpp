/*
 * Bridges the global text server's std::string texts to QString using fromStdString and
 * toStdString, and shows a text by id in a message box.
 */
#include "DialogTexts.h"

#include "Globals.h"
#include "TextServer.h"
#include "UiServices.h"

QString LoadQText(UINT textId) {
    return QString::fromStdString(g_pTextServer->LoadText(textId));
}

bool StoreQText(UINT textId, const QString& text) {
    return g_pTextServer->SetText(static_cast<int>(textId), text.toStdString()) != FALSE;
}

void ShowTextMessage(UINT textId) {
    Ui().MessageBox(g_pTextServer->LoadText(textId));
}
