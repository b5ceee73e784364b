/*
 * Tests the delay helpers. Delay scales durations by a factor that nested ScopedDelayScale guards
 * set and restore. LineWindow only widens a window. SingleShot and StartTimer start timers with
 * scaled intervals.
 */
#include "DelayClock.h"
#include "EventLoop.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DelayClock, ScalesEveryDelayAndRestoresTheScale) {
    EXPECT_EQ(Delay(2000ms), 2000ms);
    {
        const ScopedDelayScale fast(0.01);
        EXPECT_EQ(Delay(2000ms), 20ms);
        EXPECT_EQ(Delay(250ms), 3ms); // 2.5 rounds up
        {
            // A zero scale makes every delay zero; leaving this scope brings back 0.01, so 1000ms
            // becomes 10ms.
            const ScopedDelayScale none(0);
            EXPECT_EQ(Delay(5000ms), 0ms);
        }
        EXPECT_EQ(Delay(1000ms), 10ms);
    }
    EXPECT_EQ(DelayScale(), 1.0);
}

TEST(DelayClock, LineWindowsWidenButNeverShrink) {
    EXPECT_EQ(LineWindow(60ms), 60ms);
    // This scale is set globally rather than scoped, so the test puts it back to 1 for later
    // tests.
    SetLineWindowScale(10);
    EXPECT_EQ(LineWindow(60ms), 600ms);
    SetLineWindowScale(0.5);
    EXPECT_EQ(LineWindow(60ms), 60ms);
    SetLineWindowScale(1);
}

TEST(DelayClock, SingleShotRunsFromTheEventLoopAndNotAfterItsContextIsGone) {
    const ScopedDelayScale none(0);
    QObject context;
    bool ran = false;
    SingleShot(&context, 3000ms, [&] { ran = true; });
    EXPECT_FALSE(ran) << "a timer must not run inside the call that starts it";
    EXPECT_TRUE(ProcessEventsUntil([&] { return ran; }));

    bool ranAfterClose = false;
    {
        QObject gone;
        // This context dies before the loop runs, so its timer must never fire.
        SingleShot(&gone, 3000ms, [&] { ranAfterClose = true; });
    }
    bool later = false;
    SingleShot(&context, 3000ms, [&] { later = true; });
    EXPECT_TRUE(ProcessEventsUntil([&] { return later; }));
    EXPECT_FALSE(ranAfterClose);
}

TEST(DelayClock, ShortenedPeriodicTimersNeverSpin) {
    const ScopedDelayScale none(0);
    QTimer periodic;
    StartTimer(periodic, 100ms);
    // Even at scale zero a periodic timer keeps an interval of 1, so it cannot fire on every loop
    // pass; a one-shot timer may drop to 0.
    EXPECT_EQ(periodic.interval(), 1);

    QTimer oneShot;
    oneShot.setSingleShot(true);
    StartTimer(oneShot, 3000ms);
    EXPECT_EQ(oneShot.interval(), 0);
    EXPECT_TRUE(oneShot.isActive());
}
