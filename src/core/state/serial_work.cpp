#include "core/state/serial_work.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>

namespace
{
// One thread for every caller's jobs: the models a list makes come from one allocator arena, and
// lists loading at once take turns instead of crowding the processor.
struct WorkerPool : QThreadPool {
    WorkerPool()
    {
        setMaxThreadCount(1);
        // The jobs of a list whose page closed still run. They read tables that live until the
        // process ends, so the worker is done before the application is gone and those go.
        qAddPostRoutine(finish);
    }
    static void finish();
};

WorkerPool &pool()
{
    static WorkerPool instance;
    return instance;
}

void WorkerPool::finish()
{
    pool().waitForDone();
}

std::atomic<int> alive = 0;
} // namespace

SerialWork::SerialWork()
{
    ++alive;
}

SerialWork::~SerialWork()
{
    --alive;
}

int SerialWork::inProgress()
{
    return alive;
}

void SerialWork::add(std::function<void()> job)
{
    m_chain = m_chain.then(&pool(), std::move(job));
}
