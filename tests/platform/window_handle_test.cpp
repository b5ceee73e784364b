/*
 * Exercises the layer that maps window handles to Qt objects. RegisterWindow ties a handler to an
 * owner object and returns a handle. PostMessage and PostMessages queue messages that the handler
 * later receives on the owner's thread. UnregisterWindow or destroying the owner closes the
 * handle. The tests cover ordering across threads, delivery to a worker thread, dropped messages,
 * batches, handle uniqueness, and MessageRecorder, which waits for messages without an event loop.
 */
#include "EventLoop.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "WindowHandle.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Holds one received message together with the thread its handler ran on, so tests can check that
// delivery happens on the owner's thread.
struct Delivery {
    PostedMessage message;
    QThread* thread;
};

// A window on the current thread that notes every message it receives.
struct TestWindow {
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::vector<Delivery> received;
    // Members initialize in declaration order, so owner and received already exist when the
    // handler is registered and can first run.
    HWND hwnd = RegisterWindow(owner.get(), [this](UINT msg, WPARAM wParam, LPARAM lParam) {
        received.push_back({{msg, wParam, lParam}, QThread::currentThread()});
    });
};

} // namespace

TEST(PostMessage, FromAnotherThreadArrivesInOrderOnTheOwnersThreadOnly) {
    TestWindow window;
    std::thread poster([&] {
        // Posting from a foreign thread only queues the message; TRUE means the window was open at
        // post time.
        EXPECT_EQ(PostMessage(window.hwnd, WM_COMM_PROGRESS, 10, 0), TRUE);
        EXPECT_EQ(PostMessage(window.hwnd, WM_COMM_PROGRESS, 20, 0), TRUE);
        EXPECT_EQ(PostMessage(window.hwnd, WM_LINK_ERROR, 10023, -1), TRUE);
    });
    poster.join();
    // After join all three messages are posted, yet none has arrived, because this thread has not
    // run its event loop.
    EXPECT_TRUE(window.received.empty()) << "delivered before the owner's thread ran its events";

    ASSERT_TRUE(ProcessEventsUntil([&] { return window.received.size() == 3; }));
    const std::vector<PostedMessage> expected = {
        {WM_COMM_PROGRESS, 10, 0}, {WM_COMM_PROGRESS, 20, 0}, {WM_LINK_ERROR, 10023, -1}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window.received[i].message, expected[i]);
        EXPECT_EQ(window.received[i].thread, QThread::currentThread());
    }
}

TEST(PostMessage, ReachesAnOwnerLivingInAWorkerThread) {
    QThread worker;
    worker.start();
    auto owner = std::make_unique<QObject>();
    // Moving the owner to the worker makes its handler run there, which the future checks by
    // comparing thread pointers.
    owner->moveToThread(&worker);
    std::promise<QThread*> deliveredOn;
    const HWND hwnd = RegisterWindow(owner.get(), [&](UINT msg, WPARAM, LPARAM) {
        // Filtering on WM_PAGE_LOAD keeps the promise set only once, since a second set_value
        // throws.
        if (msg == WM_PAGE_LOAD) {
            deliveredOn.set_value(QThread::currentThread());
        }
    });

    ASSERT_EQ(PostMessage(hwnd, WM_PAGE_LOAD, 0, 0), TRUE);
    auto future = deliveredOn.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), &worker);

    // The owner lives in the worker thread, so deleteLater deletes it there before the thread is
    // stopped and joined.
    QMetaObject::invokeMethod(owner.release(), &QObject::deleteLater);
    worker.quit();
    worker.wait();
}

TEST(PostMessage, ClosedWindowsDropTheirMessages) {
    {
        SCOPED_TRACE("closed before the post");
        TestWindow window;
        UnregisterWindow(window.hwnd);
        EXPECT_FALSE(IsWindow(window.hwnd));
        // Posting to a closed handle fails at once with FALSE and queues nothing.
        EXPECT_EQ(PostMessage(window.hwnd, WM_LINK_TERMINATED, 0, 0), FALSE);
        ProcessPostedEvents();
        EXPECT_TRUE(window.received.empty());
    }
    {
        SCOPED_TRACE("closed between post and delivery");
        TestWindow window;
        EXPECT_EQ(PostMessage(window.hwnd, WM_LINK_TERMINATED, 0, 0), TRUE);
        // The message is already queued, but closing the handle before delivery drops it.
        UnregisterWindow(window.hwnd);
        ProcessPostedEvents();
        EXPECT_TRUE(window.received.empty());
    }
    {
        SCOPED_TRACE("owner destroyed between post and delivery");
        TestWindow window;
        const HWND hwnd = window.hwnd;
        EXPECT_EQ(PostMessage(hwnd, WM_LINK_TERMINATED, 0, 0), TRUE);
        // Destroying the owner also closes the handle, both for the queued message and for later
        // posts.
        window.owner.reset();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(PostMessage(hwnd, WM_LINK_TERMINATED, 0, 0), FALSE);
        ProcessPostedEvents();
        EXPECT_TRUE(window.received.empty());
    }
    {
        SCOPED_TRACE("the window closes itself on the first of two messages");
        auto owner = std::make_unique<QObject>();
        int handled = 0;
        HWND hwnd = 0;
        hwnd = RegisterWindow(owner.get(), [&](UINT, WPARAM, LPARAM) {
            ++handled;
            // Closing from inside the handler drops the second message already queued behind the
            // first.
            UnregisterWindow(hwnd);
        });
        PostMessage(hwnd, WM_LINK_TERMINATED, 0, 0);
        PostMessage(hwnd, WM_LINK_ERROR, 0, 0);
        ProcessPostedEvents();
        EXPECT_EQ(handled, 1);
    }
}

// Messages posted as one: what the window posts on the first comes after the second, wherever the
// poster was held; a window that closes on the first gets none of the rest.
TEST(PostMessages, ArriveTogetherBeforeWhatTheWindowPostsOnTheFirst) {
    auto owner = std::make_unique<QObject>();
    std::vector<UINT> handled;
    HWND hwnd = 0;
    hwnd = RegisterWindow(owner.get(), [&](UINT msg, WPARAM, LPARAM) {
        handled.push_back(msg);
        if (msg == WM_LINK_TERMINATED) {
            // This post is made during delivery, so it queues behind the second message of the
            // batch.
            PostMessage(hwnd, WM_FLASH_CLOSE, 0, 0);
        }
    });
    std::thread poster([hwnd] {
        EXPECT_EQ(PostMessages(hwnd, {{WM_LINK_TERMINATED, 0, 7}, {WM_LINK_ERROR, 10024, 7}}), TRUE);
    });
    poster.join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return handled.size() == 3; }));
    EXPECT_EQ(handled, (std::vector<UINT>{WM_LINK_TERMINATED, WM_LINK_ERROR, WM_FLASH_CLOSE}));

    handled.clear();
    HWND closing = 0;
    closing = RegisterWindow(owner.get(), [&](UINT msg, WPARAM, LPARAM) {
        handled.push_back(msg);
        UnregisterWindow(closing);
    });
    EXPECT_EQ(PostMessages(closing, {{WM_LINK_TERMINATED, 0, 0}, {WM_LINK_ERROR, 0, 0}}), TRUE);
    ProcessPostedEvents();
    EXPECT_EQ(handled, std::vector<UINT>{WM_LINK_TERMINATED});
    // Once the window is closed, a batch post fails as a whole.
    EXPECT_EQ(PostMessages(closing, {{WM_LINK_ERROR, 0, 0}}), FALSE);
}

TEST(PostMessage, SurvivesTheOwnerDyingWhileAnotherThreadKeepsPosting) {
    TestWindow window;
    const HWND hwnd = window.hwnd;
    std::atomic<bool> stop{false};
    std::atomic<bool> closedSeen{false};
    std::atomic<int> acceptedAfterClose{0};
    std::thread poster([&] {
        // Posts as fast as it can, noting the first rejection and counting any post accepted after
        // one.
        while (!stop) {
            if (PostMessage(hwnd, WM_CYCLIC_REQUEST, 0, 0) == FALSE) {
                closedSeen = true;
            } else if (closedSeen) {
                ++acceptedAfterClose;
            }
        }
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.received.size() >= 100; }));
    const std::size_t deliveredWhileOpen = window.received.size();
    // The owner is destroyed while the poster is still running; after that no post may be accepted
    // and no message delivered.
    window.owner.reset();
    ProcessPostedEvents();
    EXPECT_TRUE(ProcessEventsUntil([&] { return closedSeen.load(); }));
    stop = true;
    poster.join();

    EXPECT_EQ(window.received.size(), deliveredWhileOpen);
    EXPECT_EQ(acceptedAfterClose, 0);
}

TEST(WindowHandles, AreNonZeroAndNeverReused) {
    std::set<HWND> seen;
    // Each owner is destroyed at the end of its iteration, so a repeated handle value here would
    // mean a reused handle.
    for (int i = 0; i < 50; ++i) {
        QObject owner;
        const HWND hwnd = RegisterWindow(&owner, [](UINT, WPARAM, LPARAM) {});
        EXPECT_NE(hwnd, 0u);
        EXPECT_TRUE(seen.insert(hwnd).second);
    }
    // A null owner gets the zero handle, and posting to zero fails.
    EXPECT_EQ(RegisterWindow(nullptr, [](UINT, WPARAM, LPARAM) {}), 0u);
    EXPECT_EQ(PostMessage(0, WM_PAGE_LOAD, 0, 0), FALSE);
}

TEST(MessageRecorder, WaitsForEachMessageInTurnWithoutAnEventLoop) {
    MessageRecorder recorder;
    std::thread poster([hwnd = recorder.Handle()] {
        PostMessage(hwnd, WM_COMM_PROGRESS, 50, 0);
        PostMessage(hwnd, WM_SERVICE_NOT_SUPPORTED, 0, 0);
        PostMessage(hwnd, WM_COMM_PROGRESS, 100, 0);
    });
    const auto timeout = std::chrono::seconds(10);
    // WaitFor takes the first matching message even when others came earlier, and later calls take
    // the next match in turn.
    EXPECT_EQ(recorder.WaitFor(WM_SERVICE_NOT_SUPPORTED, timeout),
              (PostedMessage{WM_SERVICE_NOT_SUPPORTED, 0, 0}));
    EXPECT_EQ(recorder.WaitFor(WM_COMM_PROGRESS, timeout), (PostedMessage{WM_COMM_PROGRESS, 50, 0}));
    EXPECT_EQ(recorder.WaitFor(WM_COMM_PROGRESS, timeout), (PostedMessage{WM_COMM_PROGRESS, 100, 0}));
    poster.join();
    // With nothing left to match, WaitFor gives up after the timeout and returns nullopt, while
    // Messages still lists all three in posting order.
    EXPECT_EQ(recorder.WaitFor(WM_COMM_PROGRESS, std::chrono::milliseconds(20)), std::nullopt);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<PostedMessage>{
                  {WM_COMM_PROGRESS, 50, 0}, {WM_SERVICE_NOT_SUPPORTED, 0, 0}, {WM_COMM_PROGRESS, 100, 0}}));
}

TEST(MessageRecorder, ClosesItsHandleWhenDestroyed) {
    HWND hwnd = 0;
    {
        MessageRecorder recorder;
        hwnd = recorder.Handle();
        EXPECT_TRUE(IsWindow(hwnd));
    }
    // The handle closed together with the recorder, so posting to it fails.
    EXPECT_EQ(PostMessage(hwnd, WM_LINK_TERMINATED, 0, 0), FALSE);
}
