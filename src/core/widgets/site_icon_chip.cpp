/*
 * Measures and paints a pill-shaped chip of fixed size. sizeHint() and paintEvent() use the same
 * paddings and iconRoom(), so a change to the arrangement in one has to be matched in the other or
 * the text no longer fits.
 */
#include "core/widgets/site_icon_chip.h"

#include "core/theme/icons.h"

#include <QEvent>
#include <QPainter>

namespace
{
constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kIcon = 16;
constexpr int kGap = 6;
} // namespace

SiteIconChip::SiteIconChip(const QString &icon, const QString &text, const QColor &background,
                           const QColor &foreground, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_background(background), m_foreground(foreground)
{
    // The heavier weight is set on the widget itself, so that measuring and painting use the same
    // font.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    setFont(bold);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// A chip without an icon keeps no room for one.
int SiteIconChip::iconRoom() const
{
    return m_icon.isEmpty() ? 0 : kIcon + kGap;
}

QSize SiteIconChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 50 wide with an icon gives 12 + 22 + 50 + 12 = 96, without one 74. With a font 15
    // high the icon decides the height: 6 + 16 + 6 = 28.
    return {kPadX + iconRoom() + metrics.horizontalAdvance(m_text) + kPadX,
            kPadY + qMax(kIcon, metrics.height()) + kPadY};
}

QSize SiteIconChip::minimumSizeHint() const
{
    // The text is never elided, so the chip must not be squeezed below its full size.
    return sizeHint();
}

void SiteIconChip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The size depends on the font, and a layout keeps the old hint until it is told of the
    // change.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void SiteIconChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius turns both ends into semicircles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (!m_icon.isEmpty()) {
        const QPixmap glyph =
            Icons::pixmap(m_icon, m_foreground, kIcon, IconStyle::Outlined, devicePixelRatioF());
        painter.drawPixmap(kPadX, (height() - kIcon) / 2, glyph);
    }
    painter.setPen(m_foreground);
    // The rectangle runs to the right edge without taking off the right padding, which leaves the
    // text some slack.
    painter.drawText(QRect(kPadX + iconRoom(), 0, width() - kPadX - iconRoom(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
