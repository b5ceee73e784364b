// Test programs with widgets, timers or posted messages need an application object. Widget tests
// run on the offscreen platform with one 1024 x 768 screen; event-loop-only tests get no widgets, so
// no window can block them.
// Numbers ignore the locale as in the program. KELMCOM_POST_PAUSE_MS holds every thread that posts to
// a window of another thread that many milliseconds after each post, for a whole run.
#ifdef KELMCOM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "WindowHandle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", KELMCOM_TEST_PLATFORM);
    }
    TestApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    SetCrossThreadPostPause(std::chrono::milliseconds(qEnvironmentVariableIntValue("KELMCOM_POST_PAUSE_MS")));
    return RUN_ALL_TESTS();
}
