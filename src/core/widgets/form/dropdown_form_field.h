#pragma once
#include "core/widgets/form/form_field.h"

class QComboBox;
class QToolButton;

struct DropdownItem {
    QVariant value{};
    QString label{};
    QString icon{}; // Material icon ligature, optional
};

// A choice among items. The value is the chosen item's value, or null when nothing is chosen.
// A value that is not among the items (a stored choice the list does not offer, or one whose
// items have not arrived yet) is kept and submitted unchanged until the user picks an item; the
// control then shows no selection (its hint), never the raw value.
class DropdownFormField : public FormField
{
    Q_OBJECT
public:
    struct Options {
        QString label{};
        QString hint{};
        QString prefixIcon{};
        bool clearable = false; // a cross at the end while a value is held
    };

    DropdownFormField(const QString &key, QList<DropdownItem> items, const Options &options,
                      QWidget *parent = nullptr);

    QVariant value() const override;
    void setItems(QList<DropdownItem> items);
    QList<DropdownItem> items() const { return m_items; }
    QComboBox *comboBox() const { return m_combo; }
    QToolButton *clearButton() const { return m_clear; }

protected:
    void applyValue(const QVariant &value) override;
    QWidget *control() const override;

private:
    void display(const QVariant &value);
    int indexOf(const QVariant &value) const;

    QComboBox *m_combo;
    QToolButton *m_clear = nullptr;
    QList<DropdownItem> m_items;
    QString m_hint{};
    QVariant m_value{};
};
