/*
 * Turns mouse events over a card's trailing icon into delete requests and leaves the others to
 * CardListView. The icon is a painted area, not a widget, so press, release and tooltip all find
 * it through deleteRowAt, which works from the row's visual rectangle. A left press on an icon
 * remembers its row, and the left release emits only when it lands on the icon of that same row.
 */
#include "features/pricing/presentation/widgets/price_card_list.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace
{
// The card delegate draws a trailing icon of 24 at the card's right edge, inside 8 of margin and
// 16 of padding; the target reaches 8 beyond it on each side.
constexpr int kEdge = 8 + 16;
constexpr int kIcon = 24;
constexpr int kTarget = 40;
} // namespace

PriceCardList::PriceCardList(QWidget *parent) : CardListView(parent)
{
    connect(this, &CardListView::longPressed, this, &PriceCardList::deleteRequested);
    connect(this, &CardListView::trailingTriggered, this, &PriceCardList::deleteRequested);
}

QRect PriceCardList::deleteButtonRect(int row) const
{
    const QRect card = visualRect(model()->index(row, 0));
    if (!card.isValid())
        return {};
    // right() is the last pixel inside the card, hence the + 1: a card over x 0 to 399 gives the
    // centre 400 - 24 - 12 = 364 and a target from 344 to 383.
    const QPoint centre(card.right() + 1 - kEdge - kIcon / 2, card.center().y());
    return QRect(centre.x() - kTarget / 2, centre.y() - kTarget / 2, kTarget, kTarget);
}

int PriceCardList::deleteRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !deleteButtonRect(index.row()).contains(position))
        return -1;
    return index.row();
}

void PriceCardList::mousePressEvent(QMouseEvent *event)
{
    // Each press sets this anew, so one with another button or off the icon forgets an older row.
    m_deletePressRow = event->button() == Qt::LeftButton ? deleteRowAt(event->position().toPoint()) : -1;
    if (m_deletePressRow >= 0) {
        event->accept();
        return;
    }
    CardListView::mousePressEvent(event);
}

void PriceCardList::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_deletePressRow >= 0 && event->button() == Qt::LeftButton) {
        const int row = m_deletePressRow;
        // Cleared before the signal, so that a slot which opens a dialog or changes the rows finds
        // no press pending.
        m_deletePressRow = -1;
        if (deleteRowAt(event->position().toPoint()) == row)
            Q_EMIT deleteRequested(row);
        event->accept();
        return;
    }
    CardListView::mouseReleaseEvent(event);
}

bool PriceCardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (deleteRowAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), u"Löschen"_s, viewport());
            return true;
        }
        QToolTip::hideText();
    }
    return CardListView::viewportEvent(event);
}
