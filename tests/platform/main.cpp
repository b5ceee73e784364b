#include <QCoreApplication>

#include <gtest/gtest.h>

// An event loop for posted messages and timers; no widgets, so no window can ever block a test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
