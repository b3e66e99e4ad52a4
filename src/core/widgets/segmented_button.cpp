/*
 * Joins checkable buttons into a row and leaves the selection to an exclusive QButtonGroup. A
 * segment's position in m_segments is also its id in the group, so the same index serves
 * selected(), setSelected() and selectedChanged. Clicks and setSelected() both reach the group's
 * idToggled, from which the signal is emitted.
 */
#include "core/widgets/segmented_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/literal_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

SegmentedButton::SegmentedButton(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(true);
    // A change from 0 to 2 toggles two buttons, 0 off and 2 on. Passing on only the "on" half
    // gives one signal, with 2.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Q_EMIT selectedChanged(id);
    });
}

QPushButton *SegmentedButton::addSegment(const QString &icon, const QString &text)
{
    auto *segment =
        new QPushButton(Icons::icon(icon, AppTheme::scheme().onSurface, 18), withoutMnemonic(text));
    segment->setCheckable(true);
    segment->setProperty("segment", true);
    segment->setAccessibleName(text);
    segment->setCursor(Qt::PointingHandCursor);
    // Read before the append, so ids run from 0 without gaps.
    const int index = int(m_segments.size());
    m_segments.append(segment);
    // the outer corners are round, the joins straight
    for (int i = 0; i < m_segments.size(); ++i) {
        // All segments are labelled again because a new one changes its neighbour: when a third is
        // added, index 1 turns from last to middle.
        const bool first = i == 0, last = i == m_segments.size() - 1;
        m_segments[i]->setProperty("segmentEdge", first && last ? u"both"_s
                                                  : first       ? u"first"_s
                                                  : last        ? u"last"_s
                                                                : u"middle"_s);
        // Style sheet selectors on a property are evaluated when a widget is polished, so the new
        // edge shows only after this.
        m_segments[i]->style()->unpolish(m_segments[i]);
        m_segments[i]->style()->polish(m_segments[i]);
    }
    m_group->addButton(segment, index);
    layout()->addWidget(segment);
    // The button is already in the group, so this emits selectedChanged(0) to whoever connected
    // before the first segment was added.
    if (index == 0)
        segment->setChecked(true);
    return segment;
}

int SegmentedButton::selected() const
{
    // -1 while there are no segments.
    return m_group->checkedId();
}

void SegmentedButton::setSelected(int index)
{
    // An unknown index finds no button and changes nothing; choosing the segment that is already
    // selected emits nothing.
    if (auto *segment = m_group->button(index))
        segment->setChecked(true);
}
