/*
 * Builds one checkable chip per label and lets an exclusive button group hold the choice, so the
 * group is the single store that current() reads and setCurrent() changes. The button ids are the
 * label positions counted from 0, so an id serves directly as an index.
 */
#include "core/widgets/view_mode_toggle.h"

#include "core/widgets/filter_chip.h"

#include <QButtonGroup>
#include <QHBoxLayout>

ViewModeToggle::ViewModeToggle(const QStringList &labels, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    int index = 0;
    for (const auto &label : labels) {
        auto *button = new FilterChip(label);
        m_group->addButton(button, index++);
        row->addWidget(button);
    }
    row->addStretch();
    // An empty label list has no button 0; current() then returns -1.
    if (auto *first = m_group->button(0))
        first->setChecked(true);
    // idClicked follows a click, not setChecked, so setCurrent changes the choice without emitting
    // chosen.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT chosen(id); });
}

int ViewModeToggle::current() const
{
    return m_group->checkedId();
}

void ViewModeToggle::setCurrent(int index)
{
    if (auto *button = m_group->button(index))
        button->setChecked(true);
}

QPushButton *ViewModeToggle::segment(int index) const
{
    return qobject_cast<QPushButton *>(m_group->button(index));
}
