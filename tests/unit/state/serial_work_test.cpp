// Work handed to the worker piece by piece: in the order given, off the main thread, awaited as
// one, and a failing piece ends the rest.
#include "core/state/serial_work.h"

#include <QCoreApplication>
#include <QThread>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

QCoro::Task<> awaitDone(SerialWork *work, QString *failure)
{
    try {
        co_await work->done();
    } catch (const std::exception &error) {
        *failure = QString::fromUtf8(error.what());
    }
}

} // namespace

TEST(SerialWork, RunsEachPieceAfterTheOnesBeforeItOffTheMainThread)
{
    SerialWork work;
    EXPECT_TRUE(work.done().isFinished()) << "nothing handed over: done at once";

    std::vector<int> order; // touched by the pieces alone until done() has finished
    std::atomic<bool> onMainThread = false;
    QThread *const main = QCoreApplication::instance()->thread();
    // the first piece holds until every piece is handed over: the later ones must wait for it
    std::latch allHandedOver(1);
    for (int i = 0; i < 40; ++i)
        work.add([i, &order, &onMainThread, main, &allHandedOver] {
            if (i == 0)
                allHandedOver.wait();
            if (QThread::currentThread() == main)
                onMainThread = true;
            order.push_back(i);
        });
    allHandedOver.count_down();
    QString failure;
    QCoro::waitFor(awaitDone(&work, &failure));

    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(order.size(), 40u) << "done() waited for every piece";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(onMainThread);
}

TEST(SerialWork, AFailingPieceIsPassedOnAndThePiecesAfterItDoNotRun)
{
    SerialWork work;
    std::atomic<int> ran = 0;
    work.add([&ran] { ++ran; });
    work.add([] { throw std::runtime_error("Seite unlesbar"); });
    work.add([&ran] { ran += 10; });
    QString failure;
    QCoro::waitFor(awaitDone(&work, &failure));

    EXPECT_EQ(failure, u"Seite unlesbar"_s);
    EXPECT_EQ(ran, 1);
}
