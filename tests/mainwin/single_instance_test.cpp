// The single-instance exchange between two copies, through a folder of the test's own.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds time) {
    ProcessEventsUntil([] { return false; }, time);
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, ASecondCopyActivatesTheFirstAndEnds) {
    CSingleInstance first(m_folder.path());
    int activations = 0;
    first.SetActivateHandler([&] { ++activations; });
    ASSERT_TRUE(first.Claim());

    CSingleInstance second(m_folder.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 1; }, std::chrono::seconds(10)));

    CSingleInstance third(m_folder.path());
    EXPECT_FALSE(third.Claim());
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 2; }, std::chrono::seconds(10)));
}

TEST_F(SingleInstanceTest, AnyOtherRequestIsIgnored) {
    CSingleInstance first(m_folder.path());
    int activations = 0;
    first.SetActivateHandler([&] { ++activations; });
    ASSERT_TRUE(first.Claim());

    for (const QByteArray request : {QByteArray("kelmcom: activate\nmore"), QByteArray("kelmcom: quit\n\n\n"),
                                     QByteArray("kelmcom: acti")}) {
        QLocalSocket socket;
        socket.connectToServer(m_folder.path() + "/kelmcom.socket");
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
    }
    ProcessEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, TheFolderIsFreeAgainWhenTheFirstCopyHasEnded) {
    {
        CSingleInstance first(m_folder.path());
        ASSERT_TRUE(first.Claim());
    }
    CSingleInstance next(m_folder.path());
    EXPECT_TRUE(next.Claim());
}

} // namespace
