/*
 * Edits a time of day as free text and turns it into a QTime on each read, so the text in the line
 * edit is the only state. parse() decides for both value() and the validator what counts as a
 * time. User edits are reported as they are typed, while setText in applyValue emits no textEdited
 * and stays silent.
 */
#include "core/widgets/form/time_form_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

TimeFormField::TimeFormField(const QString &key, const QString &label, QWidget *parent)
    : FormField(key, label, parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(u"HH:mm"_s);
    m_edit->setAccessibleName(label);
    m_edit->setClearButtonEnabled(true);
    m_edit->setInputMethodHints(Qt::ImhTime);
    m_edit->addAction(Icons::icon(u"schedule"_s, AppTheme::scheme().onSurfaceVariant, 24),
                      QLineEdit::LeadingPosition);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { notifyChanged(); });
    setControlRow(m_edit);
    setValidators({[this](const QVariant &) -> std::optional<QString> {
        // Looks at the text itself, because value() is null for an empty field and for a wrong
        // entry alike.
        const QString text = m_edit->text();
        if (text.trimmed().isEmpty() || parse(text).isValid())
            return std::nullopt;
        return u"Uhrzeit als HH:mm eingeben"_s;
    }});
}

QTime TimeFormField::parse(const QString &text)
{
    static const QRegularExpression shape(u"^\\s*(\\d{1,2}):(\\d{1,2})\\s*$"_s);
    const auto match = shape.match(text);
    if (!match.hasMatch())
        return {};
    // The pattern checks only the shape, and QTime the range: "7:5" gives 07:05, while "25:00"
    // matches but yields an invalid time.
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

QVariant TimeFormField::value() const
{
    const QTime time = parse(m_edit->text());
    return time.isValid() ? QVariant(time) : QVariant();
}

void TimeFormField::applyValue(const QVariant &value)
{
    const QTime time = value.toTime();
    m_edit->setText(time.isValid() ? time.toString(u"HH:mm"_s) : QString());
}

QWidget *TimeFormField::control() const
{
    return m_edit;
}
