#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Processes events until done holds or the generous limit has passed; true when done.
inline bool ProcessUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Delivers every event posted to this thread so far, then those their handlers posted, `hops` deep:
// a link message that a transfer passes on to its window takes two. Posted events of one thread
// are delivered in the order posted, so a marker posted now arrives after all of them.
inline bool DeliverPosted(int hops = 2) {
    QObject marker;
    for (int hop = 0; hop < hops; ++hop) {
        bool delivered = false;
        QMetaObject::invokeMethod(
            &marker, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        if (!ProcessUntil([&delivered] { return delivered; })) {
            return false;
        }
    }
    return true;
}

// Processes events until a timer of `interval` started now has fired. Timers fire in the order they
// fall due, so by then every timer of this thread that falls due earlier has fired as well.
inline bool ProcessUntilTimerFired(std::chrono::milliseconds interval) {
    QObject context;
    bool fired = false;
    QTimer::singleShot(interval, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return ProcessUntil([&fired] { return fired; }, interval + std::chrono::seconds(15));
}
