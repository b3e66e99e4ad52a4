/*
 * Keeps a list of keyed fields, gives them their initial values and passes their changes on with
 * the key attached. Registration comes first: lookup, validation and reading all walk the same
 * list and skip entries whose field has been deleted.
 */
#include "core/widgets/form/form.h"

#include "core/widgets/form/form_field.h"

#include <QVBoxLayout>

Form::Form(QVariantMap initialValue, QWidget *parent) : QWidget(parent), m_initial(std::move(initialValue))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
}

void Form::registerField(FormField *field)
{
    Q_ASSERT(field && !this->field(field->key()));
    if (!field->parentWidget())
        m_column->addWidget(field);
    Q_ASSERT(isAncestorOf(field));
    m_fields.append(field);
    // The value is set before the connection below is made, so a starting value does not emit
    // changed().
    if (m_initial.contains(field->key()))
        field->setValue(m_initial.value(field->key()));
    connect(field, &FormField::valueChanged, this,
            [this, key = field->key()](const QVariant &value) { Q_EMIT changed(key, value); });
}

void Form::registerField(FormField *field, const QVariant &initial)
{
    // Stored first because the other overload reads it from the map; it replaces a value already
    // there for this key.
    m_initial.insert(field->key(), initial);
    registerField(field);
}

FormField *Form::field(const QString &key) const
{
    for (const auto &candidate : m_fields)
        if (candidate && candidate->key() == key)
            return candidate;
    return nullptr;
}

bool Form::validate()
{
    bool valid = true;
    for (const auto &candidate : m_fields) {
        if (!candidate)
            continue;
        // Asked relative to the form, so the fields are checked even while the form itself is off
        // screen.
        if (!candidate->isVisibleTo(this)) {
            candidate->clearError();
            continue;
        }
        // validate() stands left of && so that it still runs after an earlier failure.
        valid = candidate->validate() && valid;
    }
    return valid;
}

QVariantMap Form::values() const
{
    QVariantMap result;
    for (const auto &candidate : m_fields)
        if (candidate && candidate->wasShown())
            result.insert(candidate->key(), candidate->value());
    return result;
}

QVariant Form::value(const QString &key) const
{
    const auto *candidate = field(key);
    return candidate ? candidate->value() : QVariant();
}

void Form::setValue(const QString &key, const QVariant &value)
{
    if (auto *candidate = field(key))
        candidate->setValue(value);
}
