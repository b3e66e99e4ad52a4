/*
 * Turns mouse, keyboard and timer events on a list of cards into tapped, longPressed and
 * trailingTriggered signals. A left press stores its row and position and starts a timer; then a
 * release on the same row taps, the timer running out makes it a long press, and a drag cancels
 * both. m_pressRow carries that state between the handlers, with -1 for no press under way. Keys
 * act on the current row through tapRow and triggerTrailingAction, which check the row before they
 * emit.
 */
#include "core/widgets/card_list_view.h"

#include "core/widgets/accessible_actions.h"
#include "core/widgets/card_delegate.h"
#include "core/widgets/card_list_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>

CardListView *CardListView::singleCard(const CardSpec &card, const QString &id)
{
    return fixedCards(QList<CardListModel::Row>{{id, card}});
}

CardListView *CardListView::fixedCards(QList<CardListModel::Row> rows)
{
    auto *view = new CardListView;
    // Counted before the move below gives the rows away.
    const auto count = rows.size();
    view->cardModel()->setRows(std::move(rows));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Spacing at both ends, the frame and 8 px to spare, then the cards with spacing between them.
    // Three cards of 72 px with neither spacing nor frame give 8 + 216 = 224.
    int height = view->spacing() * 2 + 2 * view->frameWidth() + 8;
    for (int row = 0; row < count; ++row)
        height += view->sizeHintForRow(row) + (row > 0 ? view->spacing() : 0);
    view->setFixedHeight(height);
    return view;
}

CardListView::CardListView(QWidget *parent) : QListView(parent)
{
    installAccessibleInterfaces();
    m_model = new CardListModel(this);
    m_delegate = new CardDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    setResizeMode(QListView::Adjust);
    // Rows are laid out in batches so that a long list shows its first cards at once. Each row
    // laid out has its card made to be measured, and the batches before the first paint are all
    // made before anything shows: a batch about a tall window's cards (twenty of 72 px fill 1440),
    // not hundreds. Fifty measured a day's fifty weighings before its first ten showed.
    setLayoutMode(QListView::Batched);
    setBatchSize(20);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void CardListView::setBottomSpace(int pixels)
{
    m_bottomSpace = qMax(0, pixels);
    // Recomputes the scroll range at once instead of at the next layout.
    updateGeometries();
}

void CardListView::updateGeometries()
{
    // The base class sets its own range, so it has to run before the range below replaces it. With
    // 1000 px of cards, 80 px of bottom space and a viewport of 600, the bar runs to 480 instead
    // of stopping at the last card.
    QListView::updateGeometries();
    if (m_bottomSpace == 0)
        return;
    // the cards' own height plus the free room, measured against what the viewport shows
    const int needed = contentsSize().height() + m_bottomSpace - viewport()->height();
    verticalScrollBar()->setRange(0, qMax(0, needed));
}

void CardListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    // A new press with whichever button drops the one before it, so a right press during a held
    // left one leaves no timer running.
    m_longPressFired = false;
    m_pressRow = -1;
    m_pressTimer.stop();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressRow = index.row();
    m_pressPos = event->position().toPoint();
    m_pressTimer.start(kLongPressMs, this);
}

void CardListView::mouseMoveEvent(QMouseEvent *event)
{
    // a drag is no press on a card
    if (m_pressRow >= 0 &&
        (event->position().toPoint() - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        // Without a row the release emits nothing, even when the drag ends on the card it began
        // on.
        m_pressTimer.stop();
        m_pressRow = -1;
    }
    QListView::mouseMoveEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressTimer.stop();
    // Taken and cleared before the signal, so that a slot finds no press under way.
    const int row = m_pressRow;
    m_pressRow = -1;
    if (row < 0 || m_longPressFired)
        return;
    // A short slip over a card's edge stays below the drag distance, so the row under the release
    // is compared with the pressed one.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() == row)
        Q_EMIT tapped(row);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // a second click is a second tap, not an edit
    mousePressEvent(event);
}

void CardListView::timerEvent(QTimerEvent *event)
{
    // The base view runs timers of its own, which must still reach it.
    if (event->timerId() != m_pressTimer.timerId()) {
        QListView::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until stopped; one hold gives one long press.
    m_pressTimer.stop();
    if (m_pressRow < 0)
        return;
    m_longPressFired = true;
    const int row = m_pressRow;
    m_pressRow = -1;
    Q_EMIT longPressed(row);
}

void CardListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened by key has no meaningful mouse position, so it is meant for the current row.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid()) {
        event->ignore();
        return;
    }
    event->accept();
    // Drops a left press still held, so that its timer or release does not add a second signal.
    m_pressTimer.stop();
    m_pressRow = -1;
    Q_EMIT longPressed(index.row());
}

void CardListView::tapRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        Q_EMIT tapped(row);
}

void CardListView::triggerTrailingAction(int row)
{
    // card() needs a valid row, so the range tests come first.
    if (row >= 0 && row < m_model->rowCount() && !m_model->card(row).trailingAction.isEmpty())
        Q_EMIT trailingTriggered(row);
}

void CardListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current.isValid()) {
            event->accept();
            tapRow(current.row());
            return;
        }
        break;
    case Qt::Key_Delete:
        if (current.isValid() && !m_model->card(current.row()).trailingAction.isEmpty()) {
            event->accept();
            triggerTrailingAction(current.row());
            return;
        }
        break;
    default:
        break;
    }
    // Keys that found no current card, or Delete on a card without a trailing action, get the
    // view's usual handling.
    QListView::keyPressEvent(event);
}
