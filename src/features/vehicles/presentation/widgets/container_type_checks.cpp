/*
 * Keeps one checkbox for each offered container type and turns ticks into types and back. m_types
 * and m_boxes run in parallel, box i standing for type i. setOptions therefore refills both
 * together, as setChecked, checked and box pair them by index.
 */
#include "features/vehicles/presentation/widgets/container_type_checks.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ContainerTypeChecks::ContainerTypeChecks(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
}

void ContainerTypeChecks::setOptions(const QList<ContainerStructureType> &types)
{
    // Read before the old boxes are deleted, because the ticks live only in them.
    const auto kept = checked();
    // Deleting a box also takes it out of the column layout.
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_types = types;
    for (const auto type : types) {
        auto *box = new QCheckBox(u"%1 (%2)"_s.arg(displayName(type), volumeDisplay(type)));
        QFont small = box->font();
        small.setPixelSize(12); // small beside the form's fields
        box->setFont(small);
        m_column->addWidget(box);
        m_boxes.append(box);
    }
    setChecked(kept);
}

void ContainerTypeChecks::setChecked(const QList<ContainerStructureType> &types)
{
    for (int i = 0; i < m_types.size(); ++i)
        m_boxes.at(i)->setChecked(types.contains(m_types.at(i)));
}

QList<ContainerStructureType> ContainerTypeChecks::checked() const
{
    QList<ContainerStructureType> ticked;
    for (int i = 0; i < m_types.size(); ++i)
        if (m_boxes.at(i)->isChecked())
            ticked.append(m_types.at(i));
    return ticked;
}

QCheckBox *ContainerTypeChecks::box(ContainerStructureType type) const
{
    // indexOf gives -1 for a type not offered, hence the null pointer callers must expect.
    const auto index = m_types.indexOf(type);
    return index >= 0 ? m_boxes.at(index) : nullptr;
}
