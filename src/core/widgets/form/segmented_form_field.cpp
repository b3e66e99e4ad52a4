/*
 * Shows the segments as a row of checkable buttons in an exclusive group, where a button's id is
 * its index in the segment list. A click stores that index in m_chosen and reports a change, and
 * value() reads the item at the index. A value from outside moves the same index and checks its
 * button, which emits no idClicked and so reports nothing here.
 */
#include "core/widgets/form/segmented_form_field.h"

#include "core/widgets/literal_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedFormField::SegmentedFormField(const QString &key, QList<DropdownItem> segments, const QString &label,
                                       QWidget *parent)
    : FormField(key, label, parent), m_segments(std::move(segments))
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < m_segments.size(); ++i) {
        auto *button = new QPushButton(withoutMnemonic(m_segments.at(i).label), row);
        button->setCheckable(true);
        button->setProperty("chip", true);
        button->setAccessibleName(m_segments.at(i).label);
        m_group->addButton(button, i);
        m_buttons.append(button);
        layout->addWidget(button, 1);
    }
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the segment already chosen emits idClicked too; it changes nothing, so it is
        // not reported.
        if (id == m_chosen)
            return;
        m_chosen = id;
        notifyChanged();
    });
    setControlRow(row);
}

QVariant SegmentedFormField::value() const
{
    // Without segments m_chosen stays 0, and 0 >= 0 gives the null value.
    if (m_chosen < 0 || m_chosen >= m_segments.size())
        return {};
    return m_segments.at(m_chosen).value;
}

void SegmentedFormField::applyValue(const QVariant &value)
{
    // A value that matches no segment falls back to the first; among equal values the last one
    // wins, as the loop runs on.
    m_chosen = 0;
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i).value == value)
            m_chosen = i;
    if (m_chosen < m_buttons.size())
        m_buttons.at(m_chosen)->setChecked(true);
}

QWidget *SegmentedFormField::control() const
{
    return m_buttons.isEmpty() ? nullptr : m_buttons.first();
}
