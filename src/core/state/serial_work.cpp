#include "core/state/serial_work.h"

#include <QThreadPool>

namespace
{
// One thread for every caller's jobs: the models a list makes come from one allocator arena, and
// lists loading at once take turns instead of crowding the processor.
struct WorkerPool : QThreadPool {
    WorkerPool() { setMaxThreadCount(1); }
};
} // namespace

void SerialWork::add(std::function<void()> job)
{
    static WorkerPool pool;
    m_chain = m_chain.then(&pool, std::move(job));
}
