/*
 * Shows an error text beside a button that calls the given retry function. It starts hidden and
 * waits for its owner to show it; a click on the button does not hide it by itself.
 */
#include "core/widgets/form/lists_failed_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

ListsFailedBanner::ListsFailedBanner(const QString &text, std::function<void()> onRetry, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    setAccessibleName(text);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 8, 8);
    m_label = new QLabel(text);
    m_label->setWordWrap(true);
    m_label->setProperty("errorText", true);
    line->addWidget(m_label, 1);
    m_retry = new QPushButton(u"Erneut versuchen"_s);
    m_retry->setProperty("variant", u"text"_s);
    m_retry->setAccessibleName(m_retry->text());
    line->addWidget(m_retry);
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        // An empty function is accepted; the click then does nothing.
        if (onRetry)
            onRetry();
    });
    // An explicit hide() keeps the banner hidden when its parent is shown.
    hide();
}

QString ListsFailedBanner::text() const
{
    return m_label->text();
}

void ListsFailedBanner::setText(const QString &text)
{
    m_label->setText(text);
    // The accessible name is a copy of the text and has to follow it.
    setAccessibleName(text);
}
