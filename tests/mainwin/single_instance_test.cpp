// The single-instance exchange between two copies, through a folder of the test's own.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Runs the Qt event loop in slices of at most 10 ms until done() holds, and returns false once the
// deadline passes, so a handler that never fires fails the expectation instead of hanging the
// test. done() is checked before the clock, so a condition that already holds returns true at
// once.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary folder, so the socket the copies share cannot collide with
    // another test or with a running program.
    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, ASecondCopyActivatesTheFirstAndEnds) {
    CSingleInstance first(m_folder.path());
    int activations = 0;
    // Activations only arrive while the event loop runs, so the counter is read through
    // ProcessEventsUntil rather than right after Claim().
    first.SetActivateHandler([&] { ++activations; });
    ASSERT_TRUE(first.Claim());

    CSingleInstance second(m_folder.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 1; }, std::chrono::seconds(10)));

    // A third refused copy must raise the count to 2. This shows that the first copy keeps serving
    // requests after handling one, rather than activating only once.
    CSingleInstance third(m_folder.path());
    EXPECT_FALSE(third.Claim());
    EXPECT_TRUE(ProcessEventsUntil([&] { return activations == 2; }, std::chrono::seconds(10)));
}

TEST_F(SingleInstanceTest, AnyOtherRequestIsIgnored) {
    CSingleInstance first(m_folder.path());
    int activations = 0;
    first.SetActivateHandler([&] { ++activations; });
    ASSERT_TRUE(first.Claim());

    // The sockets stay alive in the vector, so any disconnect seen below comes from the first copy
    // closing its end and not from a socket being destroyed here.
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    // The three requests are an activate line followed by extra bytes, a different command, and a
    // request cut off mid-word. None of them may count as an activation.
    for (const QByteArray request : {QByteArray("kelmcom: activate\nmore"), QByteArray("kelmcom: quit\n\n\n"),
                                     QByteArray("kelmcom: acti")}) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(m_folder.path() + "/kelmcom.socket");
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(request);
        ASSERT_TRUE(socket->waitForBytesWritten(5000));
        peers.push_back(std::move(socket));
    }
    // The first copy closes each connection once it has read the request, a short one when its time
    // for the rest has passed.
    EXPECT_TRUE(ProcessEventsUntil(
        [&peers] {
            return std::all_of(peers.begin(), peers.end(), [](const auto& peer) {
                return peer->state() == QLocalSocket::UnconnectedState;
            });
        },
        std::chrono::seconds(10)));
    // The count is checked only after every peer is unconnected, so each request has already been
    // read and dropped by then.
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, TheFolderIsFreeAgainWhenTheFirstCopyHasEnded) {
    {
        // The inner scope destroys the first copy. Its claim on the folder must be released then,
        // or the next Claim() would fail.
        CSingleInstance first(m_folder.path());
        ASSERT_TRUE(first.Claim());
    }
    CSingleInstance next(m_folder.path());
    EXPECT_TRUE(next.Claim());
}

} // namespace
