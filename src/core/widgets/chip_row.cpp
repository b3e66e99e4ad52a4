/*
 * Arranges chips in two ways: wrapped onto further lines, or on one line that scrolls sideways.
 * The wrapping row leaves placement to FlowLayout, whose place method both measures the height for
 * a width and sets the geometry, so the two cannot disagree. The scrolling line keeps its chips in
 * a box layout inside a scroll area and fixes its own height from the tallest chip.
 */
#include "core/widgets/chip_row.h"

#include <QHBoxLayout>
#include <QScrollBar>

ChipRow::ChipRow(QWidget *parent) : QWidget(parent)
{
    new FlowLayout(this);
}

void ChipRow::addChip(QWidget *chip)
{
    chip->setParent(this);
    layout()->addWidget(chip);
    chip->show();
}

void ChipRow::clear()
{
    // takeAt gives null once the layout is empty, which ends the loop. The chips are deleted at
    // once, so pointers got from chips() earlier are no longer valid.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QList<QWidget *> ChipRow::chips() const
{
    QList<QWidget *> result;
    for (int i = 0; i < layout()->count(); ++i)
        if (auto *widget = layout()->itemAt(i)->widget())
            result.append(widget);
    return result;
}

ChipLine::ChipLine(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *strip = new QWidget;
    m_line = new QHBoxLayout(strip);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(8);
    m_line->addStretch();
    setWidget(strip);
    setFixedHeight(horizontalScrollBar()->sizeHint().height() + 8);
}

void ChipLine::addChip(QWidget *chip)
{
    // The stretch from the constructor stays last and keeps the chips to the left: the first chip
    // goes in at index 0, the second at 1.
    m_line->insertWidget(m_line->count() - 1, chip);
    // room for the chips and for the scroll bar that a narrow window shows under them
    m_chipHeight = qMax(m_chipHeight, chip->sizeHint().height());
    setFixedHeight(m_chipHeight + horizontalScrollBar()->sizeHint().height() + 8);
}

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Only the items belong to the layout; the widgets are left to their parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    // Lines can wrap down to one item each, so the widest and the tallest item set the minimum.
    QSize size;
    for (const auto *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (auto *item : m_items) {
        // Hidden chips take neither room nor a gap.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // right() is one less than the edge, hence the + 1. In 200 px with a gap of 8, chips of 90
        // by 32 start at 0 and 98; the third would end at 286, so it moves to y 40 and the height
        // is 72. The first test keeps a chip wider than the area from leaving an empty line above
        // it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}
