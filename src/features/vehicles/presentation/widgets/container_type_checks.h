#pragma once
#include "core/constants/enums.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QVBoxLayout;

// A group of checkboxes, one per offered container type, each "<label> (<volume>)".
class ContainerTypeChecks : public QWidget
{
    Q_OBJECT
public:
    explicit ContainerTypeChecks(QWidget *parent = nullptr);

    // Replaces the options; ticked types that are still offered stay ticked.
    void setOptions(const QList<ContainerStructureType> &types);
    QList<ContainerStructureType> options() const { return m_types; }
    // Ticks exactly these (those not offered are dropped).
    void setChecked(const QList<ContainerStructureType> &types);
    QList<ContainerStructureType> checked() const;
    QCheckBox *box(ContainerStructureType type) const;

private:
    QList<ContainerStructureType> m_types;
    QList<QCheckBox *> m_boxes;
    QVBoxLayout *m_column;
};
