#pragma once
// Window handles and posted messages. A window registers a handle; PostMessage from any thread
// delivers the message on that window's thread, and drops it once the window has closed.
#include "WinTypes.h"

#include <functional>

class QObject;

using MessageHandler = std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Registers a receiver living in `owner`'s thread; the handle closes when owner is destroyed.
HWND RegisterWindow(QObject* owner, MessageHandler handler);
// Registers a receiver without a window: the handler runs on the posting thread, inside
// PostMessage, so it must be thread-safe.
HWND RegisterReceiver(MessageHandler handler);
void UnregisterWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Thread-safe; FALSE when the handle is unknown or closed.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
