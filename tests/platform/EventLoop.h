#pragma once
#include <QCoreApplication>

#include <chrono>
#include <functional>

// Runs the event loop until `done` holds or the (generous) limit has passed; true when done.
inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Delivers everything posted so far.
inline void ProcessPostedEvents() {
    QCoreApplication::sendPostedEvents();
}
