#pragma once
// Window handles and posted messages. A window registers a handle; PostMessage from any thread
// delivers the message on that window's thread, and drops it once the window has closed.
#include "WinTypes.h"

#include <chrono>
#include <functional>
#include <vector>

class QObject;

using MessageHandler = std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)>;

struct PostedMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

// Registers a receiver living in `owner`'s thread; the handle closes when owner is destroyed.
HWND RegisterWindow(QObject* owner, MessageHandler handler);
// Registers a receiver without a window: the handler runs on the posting thread, inside
// PostMessage, so it must be thread-safe.
HWND RegisterReceiver(MessageHandler handler);
void UnregisterWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Thread-safe; FALSE when the handle is unknown or closed.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts the messages as one: the window handles them in this order, one right after the other,
// before anything posted later, its own posts from the first handler included. A window that closes
// on one of them gets none of the rest.
BOOL PostMessages(HWND hwnd, const std::vector<PostedMessage>& messages);

// For tests: after each post to a window of another thread the posting thread is held this long
// (0, the start value, holds nothing), so that a window cannot count on when the next one comes.
void SetCrossThreadPostPause(std::chrono::milliseconds pause);
std::chrono::milliseconds CrossThreadPostPause();
