/*
 * Turns a long press on a handle into drag signals, and offers helpers to the list that moves the
 * cards. A press starts the hold timer, its timeout begins the drag, and release or Escape ends
 * it. While dragging, the list can pass the reported position to dropGap() and the resulting gap
 * to showDropMarker(). addMoveShortcuts() gives the same moves to the keyboard.
 */
#include "core/widgets/drag_grip.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>

using namespace Qt::StringLiterals;

DragGrip::DragGrip(QWidget *parent) : QLabel(parent)
{
    setProperty("gripHandle", true);
    setPixmap(Icons::pixmap(u"drag_indicator"_s, AppTheme::scheme().onSurfaceVariant, 24));
    // A click also focuses the grip, which lets Escape reach keyPressEvent() during a drag.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setToolTip(u"Verschieben (lange drücken und ziehen, oder Alt+↑ / Alt+↓)"_s);
    setAccessibleName(u"Verschieben"_s);
    setFixedSize(28, 28);
    setAlignment(Qt::AlignCenter);
    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        Q_EMIT dragStarted();
    });
}

void DragGrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_lastGlobal = event->globalPosition().toPoint();
    m_hold.start();
    event->accept();
}

void DragGrip::mouseMoveEvent(QMouseEvent *event)
{
    m_lastGlobal = event->globalPosition().toPoint();
    if (m_dragging)
        Q_EMIT dragMoved(m_lastGlobal);
    event->accept();
}

void DragGrip::mouseReleaseEvent(QMouseEvent *event)
{
    // A release before the timeout is a plain click: the timer stops and no signal is sent.
    m_hold.stop();
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        Q_EMIT dropped(event->globalPosition().toPoint());
    }
    event->accept();
}

void DragGrip::keyPressEvent(QKeyEvent *event)
{
    // Escape during the hold also emits dragCancelled, without a dragStarted before it. Clearing
    // the flag keeps the later button release from dropping.
    if (event->key() == Qt::Key_Escape && (m_dragging || m_hold.isActive())) {
        m_hold.stop();
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        Q_EMIT dragCancelled();
        return;
    }
    QLabel::keyPressEvent(event);
}

int dropGap(const QWidget *column, const QList<QWidget *> &cards, QPoint globalPos)
{
    const int y = column->mapFromGlobal(globalPos).y();
    int gap = 0;
    // Cards must be children of the column, sorted top to bottom. With 40-high cards at y 0, 48
    // and 96 the middles are 19, 67 and 115, so a pointer at 70 gives gap 2.
    for (const QWidget *card : cards) {
        if (card->geometry().center().y() < y)
            ++gap;
        else
            break;
    }
    return gap;
}

void showDropMarker(QFrame *marker, const QWidget *column, const QList<QWidget *> &cards, int gap,
                    int spacing)
{
    // With those cards and spacing 8, gap 1 gives 48 - 4 - 1 = 43 and gap 3 gives 135 + 4 = 139.
    // Gap 0 would give -5 and is raised to 0.
    int y = 0;
    if (gap < cards.size())
        y = cards.at(gap)->geometry().top() - spacing / 2 - 1;
    else if (!cards.isEmpty())
        y = cards.last()->geometry().bottom() + spacing / 2;
    marker->setGeometry(0, std::max(0, y), column->width(), 3);
    marker->show();
    marker->raise();
}

void addMoveShortcuts(QWidget *owner, std::function<void(int steps)> move)
{
    for (const auto &[key, steps] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto *action = new QAction(owner);
        action->setShortcut(QKeySequence(Qt::ALT | key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, owner, [move, steps = steps] { move(steps); });
        // The shortcut works only once the action is added to the widget its context refers to.
        owner->addAction(action);
    }
}
