/*
 * Builds a titled card from nested layouts and paints a tinted box. In the card, a column holds
 * the head row and below it m_body, which callers fill directly or through addText(). The box
 * works out its fill and border from one colour at each paint.
 */
#include "core/widgets/section_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/heading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString &icon, const QString &title, QWidget *parent)
    : QFrame(parent), m_title(title)
{
    setProperty("card", true);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(icon, AppTheme::scheme().primary, 20));
    head->addWidget(symbol);
    QLabel *name = heading(title, HeadingWeight::Bold, QStringLiteral("titleSmall"));
    name->setWordWrap(true);
    // The stretch gives the title all the width the icon leaves, so a long title wraps beside the
    // icon.
    head->addWidget(name, 1);
    column->addLayout(head);
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    column->addLayout(m_body);
}

QLabel *SectionCard::addText(const QString &text, bool bold)
{
    // Created without a parent; adding it to m_body, which is nested in the card's layout, makes
    // the card its owner. The returned pointer is for adjustments only.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold)
        label->setProperty("textStyle", QStringLiteral("titleSmall"));
    m_body->addWidget(label);
    return label;
}

TintedBox::TintedBox(const QColor &color, QWidget *parent) : QFrame(parent), m_color(color) {}

void TintedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // Replaces any alpha the given colour had, so the tint is equally faint for an opaque and a
    // translucent colour.
    fill.setAlphaF(0.10);
    QColor border = m_color;
    border.setAlphaF(0.30);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The 1 pixel pen straddles its path, so the half-pixel inset keeps the border whole: in a box
    // 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QFrame::paintEvent(event);
}
