/*
 * Wraps either a single-line or a multi-line editor as a form field; exactly one of m_line and
 * m_multi is set, and the other methods choose by that. User edits of a single line pass through
 * the optional filter, which compares them with m_accepted, the last text kept, and may refuse or
 * rewrite them before the change is reported. Values from outside skip the filter, report nothing
 * and become the new accepted text.
 */
#include "core/widgets/form/text_form_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

InputFilter decimalInputFilter()
{
    return [](const TextEditingValue &oldValue, const TextEditingValue &newValue) {
        return DecimalInputFormatter{}.filterEdit(oldValue, newValue);
    };
}

InputFilter weightInputFilter()
{
    return [](const TextEditingValue &oldValue, const TextEditingValue &newValue) {
        return WeightInputFormatter{}.filterEdit(oldValue, newValue);
    };
}

TextFormField::TextFormField(const QString &key, const TextFieldOptions &options, QWidget *parent)
    : FormField(key, options.label, parent), m_filter(options.filter)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The hint stands in as the accessible name of a field without a label.
    const QString name = options.label.isEmpty() ? options.hint : options.label;
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;

    if (options.multiLine) {
        if (!options.prefixIcon.isEmpty()) {
            auto *icon = new QLabel(row);
            icon->setPixmap(Icons::pixmap(options.prefixIcon, iconColor, 24));
            layout->addWidget(icon, 0, Qt::AlignTop);
        }
        m_multi = new QPlainTextEdit(row);
        m_multi->setPlaceholderText(options.hint);
        m_multi->setAccessibleName(name);
        // Tab moves on to the next field instead of being typed into the text.
        m_multi->setTabChangesFocus(true);
        const int lineHeight = m_multi->fontMetrics().lineSpacing();
        // Fewer than one line counts as one. With a line spacing of 16 and 3 lines the height is
        // 16 * 3 + 24 = 72.
        m_multi->setFixedHeight(lineHeight * qMax(1, options.lines) + 24);
        layout->addWidget(m_multi, 1);
        // textChanged also fires when applyValue sets the text, so m_applying holds back the
        // report then.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_applying)
                notifyChanged();
        });
    } else {
        m_line = new QLineEdit(row);
        m_line->setPlaceholderText(options.hint);
        m_line->setAccessibleName(name);
        m_line->setInputMethodHints(options.inputHints);
        if (!options.prefixIcon.isEmpty())
            m_line->addAction(Icons::icon(options.prefixIcon, iconColor, 24), QLineEdit::LeadingPosition);
        layout->addWidget(m_line, 1);
        // textEdited fires for user edits only, so the setText calls in filterUserEdit and
        // applyValue do not come back here.
        connect(m_line, &QLineEdit::textEdited, this, &TextFormField::filterUserEdit);
    }
    if (!options.suffixText.isEmpty()) {
        auto *suffix = new QLabel(options.suffixText, row);
        suffix->setProperty("muted", true);
        layout->addWidget(suffix);
    }
    setControlRow(row);
}

void TextFormField::filterUserEdit(const QString &newText)
{
    if (m_filter) {
        const int cursor = m_line->cursorPosition();
        const TextEditingValue proposed{newText, cursor, cursor};
        const TextEditingValue kept = m_filter(m_accepted, proposed);
        if (kept.text != newText) {
            // Refused or rewritten: put the cursor back where the edit started.
            int position = kept.selectionEnd;
            // The cursor moves back by the length the edit added. Typing "x" after an accepted
            // "12" gives "12x" with the cursor at 3; if the filter keeps "12", the position is 3 -
            // (3 - 2) = 2. A rewritten text uses the filter's own cursor unless that is negative.
            if (kept.text == m_accepted.text || position < 0)
                position = cursor - (int(newText.size()) - int(m_accepted.text.size()));
            // setText moves the cursor to the end, so the position is set after it, bounded to the
            // kept text.
            m_line->setText(kept.text);
            m_line->setCursorPosition(qBound(0, position, int(kept.text.size())));
        }
        const bool changed = kept.text != m_accepted.text;
        m_accepted = {kept.text, m_line->cursorPosition(), m_line->cursorPosition()};
        // A refused edit leaves the value as it was and is not reported.
        if (!changed)
            return;
    }
    notifyChanged();
}

QVariant TextFormField::value() const
{
    return text();
}

QString TextFormField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void TextFormField::applyValue(const QVariant &value)
{
    const QString text = value.toString();
    m_applying = true;
    if (m_line) {
        m_line->setText(text);
        // a value put in from outside reads from its start, as a label does; while the user edits,
        // the cursor stays at the end
        if (!m_line->hasFocus())
            m_line->setCursorPosition(0);
        // The filter must judge the next edit against this text, not against the one it replaced.
        m_accepted = {text, m_line->cursorPosition(), m_line->cursorPosition()};
    } else if (m_multi->toPlainText() != text) {
        m_multi->setPlainText(text);
    }
    m_applying = false;
}

QWidget *TextFormField::control() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_multi;
}
