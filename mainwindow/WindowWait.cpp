/*
 * Runs a local event loop until a single-shot timer quits it, ignoring user input meanwhile.
 */
#include "WindowWait.h"

#include "DelayClock.h"

#include <QEventLoop>

void WaitWithoutUserInput(std::chrono::milliseconds nominal) {
    QEventLoop loop;
    SingleShot(&loop, nominal, [&loop] { loop.quit(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
