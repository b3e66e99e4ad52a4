#pragma once
#include "core/widgets/form/form_field.h"

#include <QTime>

class QLineEdit;

// A time of day that may be empty, typed as "HH:mm" (one-digit hours and minutes are taken too).
// The value is the QTime, or null while the field is empty or holds no time; a text that is no
// time fails validation with "Uhrzeit als HH:mm eingeben".
class TimeFormField : public FormField
{
    Q_OBJECT
public:
    TimeFormField(const QString &key, const QString &label, QWidget *parent = nullptr);

    QVariant value() const override;
    QLineEdit *lineEdit() const { return m_edit; }
    // The time the text names, or an invalid one.
    static QTime parse(const QString &text);

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;

private:
    QLineEdit *m_edit;
};
