#include "WindowHandle.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Receiver {
    QObject* owner; // nullptr: the handler runs on the posting thread
    std::shared_ptr<const MessageHandler> handler;
};

// The owner's destroyed() signal unregisters under this mutex, so an owner found here while the
// mutex is held is still a QObject; an event posted to it just before it dies is removed by Qt.
std::mutex g_mutex;
std::unordered_map<HWND, Receiver> g_receivers;
HWND g_lastHandle = 0;
std::atomic<std::chrono::milliseconds::rep> g_crossThreadPause{0};

HWND Add(QObject* owner, MessageHandler handler) {
    std::lock_guard lock(g_mutex);
    const HWND hwnd = ++g_lastHandle;
    g_receivers.emplace(hwnd, Receiver{owner, std::make_shared<const MessageHandler>(std::move(handler))});
    return hwnd;
}

std::shared_ptr<const MessageHandler> FindHandler(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    const auto it = g_receivers.find(hwnd);
    return it == g_receivers.end() ? nullptr : it->second.handler;
}

// Runs on the owner's thread; the window may have closed since the messages were posted, or
// while it handled one of them.
void Deliver(HWND hwnd, const std::vector<PostedMessage>& messages) {
    for (const PostedMessage& message : messages) {
        const auto handler = FindHandler(hwnd);
        if (!handler) {
            return;
        }
        (*handler)(message.msg, message.wParam, message.lParam);
    }
}

} // namespace

HWND RegisterWindow(QObject* owner, MessageHandler handler) {
    if (owner == nullptr || !handler) {
        return 0;
    }
    const HWND hwnd = Add(owner, std::move(handler));
    QObject::connect(owner, &QObject::destroyed, [hwnd] { UnregisterWindow(hwnd); });
    return hwnd;
}

HWND RegisterReceiver(MessageHandler handler) {
    return handler ? Add(nullptr, std::move(handler)) : 0;
}

void UnregisterWindow(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    g_receivers.erase(hwnd);
}

bool IsWindow(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    return g_receivers.contains(hwnd);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessages(hwnd, {{msg, wParam, lParam}});
}

BOOL PostMessages(HWND hwnd, const std::vector<PostedMessage>& messages) {
    std::shared_ptr<const MessageHandler> direct;
    bool crossThread = false;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_receivers.find(hwnd);
        if (it == g_receivers.end()) {
            return FALSE;
        }
        QObject* owner = it->second.owner;
        if (owner != nullptr) {
            QMetaObject::invokeMethod(
                owner, [hwnd, messages] { Deliver(hwnd, messages); }, Qt::QueuedConnection);
            crossThread = owner->thread() != QThread::currentThread();
        } else {
            direct = it->second.handler;
        }
    }
    if (direct) {
        for (const PostedMessage& message : messages) {
            (*direct)(message.msg, message.wParam, message.lParam);
        }
    } else if (const auto pause = g_crossThreadPause.load(); crossThread && pause > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return TRUE;
}

void SetCrossThreadPostPause(std::chrono::milliseconds pause) {
    g_crossThreadPause = pause.count();
}

std::chrono::milliseconds CrossThreadPostPause() {
    return std::chrono::milliseconds(g_crossThreadPause.load());
}
