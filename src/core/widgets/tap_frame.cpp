/*
 * Turns a plain frame into a button by running one stored callback on a left-button release or an
 * activating key, and leaves other input to QFrame.
 */
#include "core/widgets/tap_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the frame does not count, so dragging off before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QFrame::mouseReleaseEvent(event);
}

void TapFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        m_onTap();
    else
        QFrame::keyPressEvent(event);
}
