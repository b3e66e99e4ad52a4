/*
 * Shows a failure with a button to try again. Messages from the constructor and from later calls
 * both pass through setMessage(), which converts them before display. The retry callback is kept
 * in a member and looked up on each click.
 */
#include "core/widgets/error_panel.h"

#include "core/pocketbase/error_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

ErrorPanel::ErrorPanel(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), AppTheme::scheme().error, 48));
    icon->setAlignment(Qt::AlignCenter);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("panelText"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Server text may contain angle brackets; as plain text they are shown, not parsed as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_retry = new QPushButton(QStringLiteral("Erneut versuchen"), this);
    m_retry->setProperty("variant", "filled");
    m_retry->setIcon(Icons::icon(QStringLiteral("refresh"), AppTheme::scheme().onPrimary, 18));
    m_retry->setAccessibleName(m_retry->text());
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // Reading the member at click time lets setOnRetry() replace the callback without
        // reconnecting. With an empty one the click does nothing.
        if (m_onRetry)
            m_onRetry();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    // Without an alignment the label gets the row's width and the height its wrapped text needs.
    layout->addWidget(m_message);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    setMessage(message);
}

void ErrorPanel::setMessage(const QString &message)
{
    const QString shown = pb::errorText(message);
    m_message->setText(shown);
    m_message->setAccessibleName(shown);
}

// Returns the converted text, which can differ from what was passed to setMessage().
QString ErrorPanel::message() const
{
    return m_message->text();
}
