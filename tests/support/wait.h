#pragma once
// Runs the event loop until a condition holds, for widget tests.
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace testsupport {

// True once `done` holds; false when `ms` passed first.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace testsupport
