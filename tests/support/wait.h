#pragma once
// Waiting on conditions for widget and client tests: never a fixed pause.
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <functional>

namespace testsupport
{

// True once `done` holds; false when `ms` passed first. Runs the event loop meanwhile. The default
// is generous: under the sanitizers on a fully loaded machine a save and reload can take seconds,
// and a condition that holds ends the wait at once.
inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

// Runs what is queued, deferred deletions included, a few rounds deep (a deletion may queue the
// next), so that a window or router just dropped leaves nothing half-deleted behind.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace testsupport
