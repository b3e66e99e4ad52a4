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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch();
    set(icon, text);
}

void EmptyPanel::set(const QString &icon, const QString &text)
{
    m_icon->setPixmap(icon.isEmpty() ? QPixmap()
                                     : Icons::pixmap(icon, AppTheme::scheme().onSurfaceVariant, 64));
    m_icon->setVisible(!icon.isEmpty());
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

QString EmptyPanel::text() const
{
    return m_text->text();
}
