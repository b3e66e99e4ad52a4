#pragma once
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form_field.h"

class QButtonGroup;
class QPushButton;

// A choice of exactly one among a few segments side by side. While no value is held the first
// segment shows as chosen, and value() gives it.
class SegmentedFormField : public FormField
{
    Q_OBJECT
public:
    SegmentedFormField(const QString &key, QList<DropdownItem> segments, const QString &label = {},
                       QWidget *parent = nullptr);

    QVariant value() const override;
    QList<QPushButton *> buttons() const { return m_buttons; }

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;

private:
    QList<DropdownItem> m_segments;
    QList<QPushButton *> m_buttons;
    QButtonGroup *m_group;
    int m_chosen = 0;
};
