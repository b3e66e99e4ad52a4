/*
 * Keeps at most one timeline in its layout: start() replaces it with a new one from the maker,
 * stop() deletes it.
 */
#include "features/shared/presentation/timeline_host.h"

#include <QVBoxLayout>

TimelineHost::TimelineHost(Make make, QWidget *parent) : QWidget(parent), m_make(std::move(make))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TimelineHost::start()
{
    stop();
    if (!m_make)
        return;
    m_current = m_make();
    if (m_current)
        layout()->addWidget(m_current);
}

void TimelineHost::stop()
{
    // Deleting null does nothing and the QPointer clears itself, so repeated calls are harmless.
    delete m_current.data();
}

void TimelineHost::keepWhile(bool shown)
{
    if (!shown)
        stop();
    else if (!m_current)
        start();
}
