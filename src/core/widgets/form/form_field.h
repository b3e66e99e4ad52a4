#pragma once
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

// A check of one field's value: the message to show under the field, or none when it passes.
using FieldValidator = std::function<std::optional<QString>(const QVariant &)>;

// The place of the first item whose value is the given one; -1 for none and for a null value.
template <class Items> int indexOfValue(const Items &items, const QVariant &value)
{
    if (value.isNull())
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value == value)
            return i;
    return -1;
}

// "Pflichtfeld" for no value, an invalid date or a text of blanks only.
FieldValidator requiredValidator();
// "Ungültige E-Mail-Adresse" unless the text is one address (see emailCheck).
FieldValidator emailValidator();

// One keyed input of a Form: an optional label above the control, the control, and the message
// of the last validation under it.
class FormField : public QWidget
{
    Q_OBJECT
public:
    QString key() const { return m_key; }

    virtual QVariant value() const = 0;
    // Acts as if the user had entered the value: the control shows it and valueChanged is emitted
    // when it differs from what the field held. A field that shows a message is checked again.
    void setValue(const QVariant &value);

    // Changes the label above the control (and the control's accessible name with it).
    void setLabel(const QString &label);
    QString label() const;

    void setValidators(QList<FieldValidator> validators) { m_validators = std::move(validators); }
    // Runs the checks in order and shows the first message under the field (or clears it).
    bool validate();
    void clearError();
    QString errorText() const;

    // Whether the field has been on screen at least once since it was created.
    bool wasShown() const { return m_wasShown; }

Q_SIGNALS:
    void valueChanged(const QVariant &value);

protected:
    FormField(const QString &key, const QString &label, QWidget *parent);

    // Shows the value in the control without emitting anything.
    virtual void applyValue(const QVariant &value) = 0;
    // The control that gets the error border and the focus.
    virtual QWidget *control() const = 0;
    // Subclasses call this once their control row is built.
    void setControlRow(QWidget *row);
    // Called by subclasses whenever the user changed the value.
    void notifyChanged();

    void showEvent(QShowEvent *event) override;

private:
    QString m_key;
    QLabel *m_label = nullptr;
    QString m_labelText; // as written; the label shows it escaped
    QLabel *m_error = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<FieldValidator> m_validators;
    bool m_wasShown = false;
};
