/*
 * Extends a line edit so that one signal, textChanged, drives everything: it shows or hides the
 * clear button and passes the text on as queryChanged, whether the text was typed, set by code or
 * cleared.
 */
#include "core/widgets/search_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QAction>
#include <QToolButton>

SearchField::SearchField(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setAccessibleName(hint);
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    addAction(Icons::icon(QStringLiteral("search"), iconColor, 24), QLineEdit::LeadingPosition);
    m_clear = addAction(Icons::icon(QStringLiteral("clear"), iconColor, 24), QLineEdit::TrailingPosition);
    m_clear->setToolTip(QStringLiteral("Suche leeren"));
    m_clear->setText(m_clear->toolTip());
    // The field starts empty and no textChanged has fired yet, so the button has to be hidden by
    // hand.
    m_clear->setVisible(false);
    // the line edit draws the action as a tool button; give it the name a screen reader reads
    for (auto *button : findChildren<QToolButton *>())
        if (button->defaultAction() == m_clear)
            button->setAccessibleName(m_clear->toolTip());
    // clear() fires textChanged, which hides the button and emits an empty query, so neither is
    // repeated here. The focus goes back to the field for typing on.
    connect(m_clear, &QAction::triggered, this, [this] {
        clear();
        setFocus();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT queryChanged(text);
    });
}
