/*
 * Shows a centred icon over a wrapped text, held in the middle by equal stretches above and below.
 * The constructor fills both through set(), which can be called again later to change them.
 */
#include "core/widgets/empty_panel.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

EmptyPanel::EmptyPanel(const QString &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("panelText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // Markup in the text appears literally instead of being interpreted.
    m_text->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    // Without an alignment the label gets the row's width and the height its wrapped text needs.
    layout->addWidget(m_text);
    layout->addStretch();
    set(icon, text);
}

void EmptyPanel::set(const QString &icon, const QString &text)
{
    m_icon->setPixmap(icon.isEmpty() ? QPixmap()
                                     : Icons::pixmap(icon, AppTheme::scheme().onSurfaceVariant, 64));
    // Hiding the label, not just clearing its pixmap, also removes its space and the gap below it
    // from the layout, so a text alone stays centred.
    m_icon->setVisible(!icon.isEmpty());
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

QString EmptyPanel::text() const
{
    return m_text->text();
}
