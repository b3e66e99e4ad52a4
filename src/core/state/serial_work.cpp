#include "core/state/serial_work.h"

#include <QThreadPool>

#include <atomic>

namespace
{
// One thread for every caller's jobs: the models a list makes come from one allocator arena, and
// lists loading at once take turns instead of crowding the processor.
struct WorkerPool : QThreadPool {
    WorkerPool() { setMaxThreadCount(1); }
};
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
    static WorkerPool pool;
    m_chain = m_chain.then(&pool, std::move(job));
}
