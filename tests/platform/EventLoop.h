#pragma once
#include "ProcessUntil.h"

#include <QCoreApplication>

// Runs the event loop until `done` holds or the (generous) limit has passed; true when done.
inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return ProcessUntil(done, limit);
}

// Delivers everything posted so far.
inline void ProcessPostedEvents() {
    QCoreApplication::sendPostedEvents();
}
