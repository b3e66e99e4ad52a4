#include "core/widgets/section_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString &icon, const QString &title, QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(icon, AppTheme::scheme().primary, 20));
    header->addWidget(symbol);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("sectionHeading"));
    m_title->setProperty("textStyle", QStringLiteral("titleMedium"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    column->addLayout(m_body);
}

QString SectionCard::title() const
{
    return m_title->text();
}

TintedBox::TintedBox(const QColor &color, QWidget *parent) : QFrame(parent), m_color(color) {}

void TintedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.10);
    QColor border = m_color;
    border.setAlphaF(0.30);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QFrame::paintEvent(event);
}
