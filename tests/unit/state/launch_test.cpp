// Fire-and-forget work: a failure at its end reaches the handler, whenever it happens.
#include "core/state/launch.h"

#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

QCoro::Task<> failAfter(int delayMs, QString message)
{
    // With no delay the throw comes before any wait, so launch() meets the failure before it
    // returns. With a delay it comes out of the event loop.
    if (delayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
    }
    throw std::runtime_error(message.toStdString());
}

QCoro::Task<> succeedAfter(int delayMs, int *done)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delayMs);
    co_await timer;
    ++*done;
}

QCoro::Task<> throwNonStandard()
{
    // The co_return after it is never reached but makes this a coroutine, so the exception ends up
    // in the task instead of leaving the call itself.
    throw 42;
    co_return;
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Collects failure texts while it lives, then puts the previous handler back. The handler holds
// this, so the object must not be copied or moved.
struct CollectFailures {
    CollectFailures()
    {
        previous = setLaunchFailureHandler(
            [this](std::exception_ptr failure) { texts.append(launchFailureText(failure)); });
    }
    ~CollectFailures() { setLaunchFailureHandler(previous); }
    QStringList texts;
    LaunchFailureHandler previous;
};

} // namespace

TEST(Launch, ReportsWhatTheTaskEndsWith)
{
    CollectFailures failures;
    int done = 0;
    launch(failAfter(0, u"sofort fehlgeschlagen"_s));
    EXPECT_EQ(failures.texts, QStringList{u"sofort fehlgeschlagen"_s}) << "a failure before any wait";

    launch(failAfter(10, u"später fehlgeschlagen"_s));
    launch(succeedAfter(5, &done));
    // Throws without waiting, so its text comes second, ahead of the 10 ms failure launched before
    // it.
    launch(throwNonStandard());
    EXPECT_EQ(failures.texts.size(), 2) << "nothing is reported before the task ends";
    spinFor(100);

    EXPECT_EQ(failures.texts,
              (QStringList{u"sofort fehlgeschlagen"_s, u"unbekannter Fehler"_s, u"später fehlgeschlagen"_s}));
    EXPECT_EQ(done, 1) << "a task that succeeds reports nothing and still runs to its end";
}

TEST(Launch, EmptyHandlerRestoresTheDefault)
{
    CollectFailures failures;
    // An empty handler stands for the default, and the collector comes back as the replaced one.
    // Setting it again makes the next failure land in the list.
    const auto collecting = setLaunchFailureHandler({});
    EXPECT_TRUE(collecting) << "the replaced handler is handed back";
    launch(failAfter(0, u"nur gewarnt"_s)); // goes to the default warning
    EXPECT_TRUE(failures.texts.isEmpty());
    setLaunchFailureHandler(collecting);
    launch(failAfter(0, u"gesammelt"_s));
    EXPECT_EQ(failures.texts, QStringList{u"gesammelt"_s});
}
