#pragma once
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class FormField;
class QVBoxLayout;

// A group of keyed fields with their initial values. Checks run only when validate() is called
// (on submit); each failing field shows its message under itself.
//
// A field the page hides is not checked but keeps its last value, and values()
// submits it. A field that has never been on screen during the form's life submits nothing: its
// key is missing from values(), even when the initial-value map names it.
// setEnabled(false) disables every field; the values stay visible.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QVariantMap initialValue = {}, QWidget *parent = nullptr);

    // Registers the field and gives it its initial value. A field without a parent is placed in
    // the form's own column; one the page placed itself must lie inside the form.
    template <typename F> F *add(F *field)
    {
        registerField(field);
        return field;
    }
    void registerField(FormField *field);
    // The same with the field's initial value given here rather than in the constructor's map.
    void registerField(FormField *field, const QVariant &initial);

    FormField *field(const QString &key) const;
    QVariantMap initialValue() const { return m_initial; }
    QVBoxLayout *column() const { return m_column; }

    bool validate();
    QVariantMap values() const;
    // The field's current value whether or not it was shown; null for an unknown key.
    QVariant value(const QString &key) const;
    // As if the user had entered it: the field shows it and changed() is emitted.
    void setValue(const QString &key, const QVariant &value);

Q_SIGNALS:
    void changed(const QString &key, const QVariant &value);

private:
    QVariantMap m_initial;
    QList<QPointer<FormField>> m_fields; // a page may delete a field it no longer needs
    QVBoxLayout *m_column;
};
