/*
 * Swaps a button's text for a spinner and back, with m_label holding the text while the button's
 * own is empty. Busy is a state and not a count, so one setBusy(false) ends any number of
 * setBusy(true).
 */
#include "core/widgets/form/busy_button.h"

#include "core/theme/app_theme.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/progress_spinner.h"

BusyButton::BusyButton(const QString &text, QWidget *parent)
    : QPushButton(withoutMnemonic(text), parent), m_label(withoutMnemonic(text))
{
    setProperty("variant", QStringLiteral("filled"));
    setAccessibleName(text);
    m_spinner = new ProgressSpinner(20, this);
    m_spinner->setColor(AppTheme::scheme().onSurface);
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        // keep the size the text gave, so the layout does not jump
        setMinimumSize(size().expandedTo(sizeHint()));
        setText(QString());
        setEnabled(false);
        // Centres the spinner: a button of 120 by 40 has its centre at (59, 19), the 20 by 20
        // spinner at (9, 9), so it moves to (50, 10).
        m_spinner->move(rect().center() - m_spinner->rect().center());
        m_spinner->show();
    } else {
        m_spinner->hide();
        setText(m_label);
        setMinimumSize(0, 0);
        setEnabled(true);
    }
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The spinner is in no layout, so a resize while busy would leave it off centre.
    m_spinner->move(rect().center() - m_spinner->rect().center());
}
