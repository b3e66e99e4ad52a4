/*
 * Lays a filled child widget over a window and keeps it the same size by filtering the window's
 * events. showOverWindow builds the overlay, hands it the page and ties its life to the widget it
 * was opened from; the destructor runs the closing callback.
 */
#include "core/widgets/window_overlay.h"

#include <QEvent>
#include <QVBoxLayout>

WindowOverlay::WindowOverlay(QWidget *window, std::function<void()> onClosed)
    : QWidget(window), m_window(window), m_onClosed(std::move(onClosed))
{
    setAutoFillBackground(true);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

WindowOverlay::~WindowOverlay()
{
    // Runs before QWidget's destructor deletes the children, so a page still parented here is
    // alive during the callback.
    if (m_onClosed)
        m_onClosed();
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    // The resize is only observed here; the event goes on to the window as usual.
    return QWidget::eventFilter(watched, event);
}

WindowOverlay *showOverWindow(QWidget *from, QWidget *page, std::function<void()> onClosed)
{
    auto *overlay = new WindowOverlay(from->window(), std::move(onClosed));
    auto *layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(overlay);
    layout->addWidget(page);
    overlay->m_page = page;
    // a page that went away takes what it opened over itself with it
    QObject::connect(from, &QObject::destroyed, overlay, &QObject::deleteLater);
    overlay->show();
    overlay->raise();
    page->setFocus();
    return overlay;
}
