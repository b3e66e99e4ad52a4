/*
 * Holds the label, control and message of one input, and the checks that decide the message. A
 * subclass builds its control and hands it to setControlRow(). After that, values arrive through
 * setValue(), which calls applyValue() and announces a difference, or are announced by
 * notifyChanged() when the user edits. The first show event sets a flag that the form consults
 * when it collects its values.
 */
#include "core/widgets/form/form_field.h"

#include "core/theme/app_theme.h"
#include "core/utils/validators.h"
#include "core/widgets/literal_text.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

FieldValidator requiredValidator()
{
    return [](const QVariant &value) -> std::optional<QString> {
        if (!value.isValid() || value.isNull())
            return QStringLiteral("Pflichtfeld");
        // An invalid QDate can sit in a variant that is not null, so it is tested on its own.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? std::nullopt
                                            : std::optional<QString>(QStringLiteral("Pflichtfeld"));
        // false is an answer too, so a bool passes either way.
        if (value.typeId() == QMetaType::Bool)
            return std::nullopt;
        return requiredCheck(value.toString());
    };
}

FieldValidator emailValidator()
{
    return [](const QVariant &value) { return emailCheck(value.toString()); };
}

FormField::FormField(const QString &key, const QString &label, QWidget *parent) : QWidget(parent), m_key(key)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    if (!label.isEmpty()) {
        m_labelText = label;
        m_label = new QLabel(withoutMnemonic(label), this); // the label gets a buddy
        m_label->setProperty("textStyle", QStringLiteral("bodySmall"));
        m_label->setProperty("muted", true);
        m_layout->addWidget(m_label);
    }
    m_error = new QLabel(this);
    m_error->setProperty("errorText", true);
    m_error->setProperty("textStyle", QStringLiteral("bodySmall"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_layout->addWidget(m_error);
}

void FormField::setControlRow(QWidget *row)
{
    // the row sits between the label and the message
    m_layout->insertWidget(m_layout->indexOf(m_error), row);
    // Done here rather than in the constructor, where the subclass's control() cannot be called
    // yet.
    if (m_label)
        m_label->setBuddy(control());
}

void FormField::setLabel(const QString &label)
{
    if (!m_label) {
        m_label = new QLabel(this);
        m_label->setProperty("textStyle", QStringLiteral("bodySmall"));
        m_label->setProperty("muted", true);
        m_layout->insertWidget(0, m_label);
        m_label->setBuddy(control());
    }
    m_labelText = label;
    m_label->setText(withoutMnemonic(label)); // the label has a buddy
    control()->setAccessibleName(label);
}

QString FormField::label() const
{
    return m_labelText;
}

void FormField::setValue(const QVariant &value)
{
    const QVariant before = this->value();
    applyValue(value);
    // Both sides come from value(), so an input that the control turns into what it already held
    // emits nothing.
    if (this->value() == before)
        return;
    // A message still shown spoke of the value before; the one set for the user is checked again,
    // so that it does not stand under a value that passes (typing waits for the next submit).
    if (!m_error->isHidden())
        validate();
    Q_EMIT valueChanged(this->value());
}

void FormField::notifyChanged()
{
    Q_EMIT valueChanged(value());
}

bool FormField::validate()
{
    const QVariant current = value();
    for (const auto &check : m_validators) {
        if (const auto message = check(current)) {
            m_error->setText(*message);
            m_error->show();
            control()->setProperty("error", true);
            // A style sheet does not react to a changed dynamic property until the widget is
            // polished again.
            repolish(control());
            control()->setAccessibleDescription(*message);
            return false;
        }
    }
    clearError();
    return true;
}

void FormField::clearError()
{
    m_error->clear();
    m_error->hide();
    // The restyling is skipped when no error was marked, which is the usual case after a passing
    // validate().
    if (control()->property("error").toBool()) {
        control()->setProperty("error", false);
        repolish(control());
        control()->setAccessibleDescription(QString());
    }
}

QString FormField::errorText() const
{
    // Asked relative to the field, so the message can be read while the page is off screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void FormField::showEvent(QShowEvent *event)
{
    // Never reset, so a field hidden later still counts as shown.
    m_wasShown = true;
    QWidget::showEvent(event);
}
