#include "core/widgets/card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/card_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace
{
constexpr int kMarginX = 8; // around each card, so neighbours do not touch
constexpr int kMarginY = 4;
constexpr int kPadding = 16; // inside the card
constexpr int kAvatar = 40;
constexpr int kGap = 16;
constexpr int kChipHeight = 24;
constexpr int kChipGap = 6;
constexpr int kChipTop = 8;
constexpr qreal kRadius = 12;
constexpr int kProgressTop = 10;
constexpr int kProgressHeight = 4;

QFont sized(int pixelSize, QFont::Weight weight, bool italic = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}
} // namespace

CardDelegate::CardDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_titleFont(sized(16, QFont::DemiBold)),
      m_bodyFont(sized(14, QFont::Normal)), m_smallFont(sized(12, QFont::Normal)),
      m_noteFont(sized(12, QFont::Normal, true)), m_chipFont(sized(12, QFont::DemiBold)),
      m_trailingFont(sized(14, QFont::DemiBold)), m_titleMetrics(m_titleFont), m_bodyMetrics(m_bodyFont),
      m_smallMetrics(m_smallFont), m_chipMetrics(m_chipFont), m_trailingMetrics(m_trailingFont)
{
}

const QFont &CardDelegate::lineFont(const CardSpec &card, int line) const
{
    switch (card.subtitleStyles.value(line, CardLineStyle::Body)) {
    case CardLineStyle::Small:
        return m_smallFont;
    case CardLineStyle::SmallItalic:
        return m_noteFont;
    case CardLineStyle::Body:
        break;
    }
    return m_bodyFont;
}

int CardDelegate::lineHeight(const CardSpec &card, int line) const
{
    return card.subtitleStyles.value(line, CardLineStyle::Body) == CardLineStyle::Body
               ? m_bodyMetrics.height()
               : m_smallMetrics.height();
}

int CardDelegate::subtitlesHeight(const CardSpec &card) const
{
    int height = 0;
    for (int line = 0; line < card.subtitles.size(); ++line)
        height += lineHeight(card, line);
    return height;
}

const CardSpec *CardDelegate::cardAt(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CardListModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->card(index.row());
}

int CardDelegate::heightFor(const CardSpec &card) const
{
    int content = m_titleMetrics.height() + subtitlesHeight(card);
    if (!card.chips.isEmpty())
        content += kChipTop + kChipHeight;
    if (card.progress)
        content += kProgressTop + kProgressHeight;
    if (!card.avatarIcon.isEmpty())
        content = qMax(content, kAvatar);
    return content + 2 * kPadding + 2 * kMarginY;
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardSpec *card = cardAt(index);
    if (!card)
        return QStyledItemDelegate::sizeHint(option, index);
    return {1, heightFor(*card)}; // the view stretches each row to its width
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const CardSpec *card = cardAt(index);
    if (!card) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto &c = AppTheme::scheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF box =
        QRectF(option.rect).adjusted(kMarginX + 0.5, kMarginY + 0.5, -kMarginX - 0.5, -kMarginY - 0.5);
    QColor fill = card->fill.isValid() ? card->fill : c.surfaceContainerLow;
    if (option.state & QStyle::State_MouseOver)
        fill = blend(fill, c.onSurface, 0.08);
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    painter->setPen(focused ? QPen(c.primary, 2) : QPen(c.outlineVariant, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, kRadius, kRadius);

    QRect inner = option.rect.adjusted(kMarginX + kPadding, kMarginY + kPadding, -kMarginX - kPadding,
                                       -kMarginY - kPadding);
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    painter->setOpacity(enabled ? 1.0 : 0.38);

    if (!card->avatarIcon.isEmpty()) {
        const QColor tint = card->avatarTint.isValid() ? card->avatarTint : c.primary;
        QColor circle = card->avatarFill;
        if (!circle.isValid()) {
            circle = tint;
            circle.setAlphaF(0.15);
        }
        const QRect avatar(inner.left(), inner.top() + (inner.height() - kAvatar) / 2, kAvatar, kAvatar);
        painter->setPen(Qt::NoPen);
        painter->setBrush(circle);
        painter->drawEllipse(avatar);
        const QPixmap glyph = Icons::pixmap(card->avatarIcon, tint, 24, IconStyle::Outlined,
                                            painter->device()->devicePixelRatioF());
        painter->drawPixmap(avatar.left() + 8, avatar.top() + 8, glyph);
        inner.setLeft(avatar.right() + 1 + kGap);
    }

    if (!card->trailingIcon.isEmpty() || !card->trailingText.isEmpty()) {
        const QColor color = card->trailingColor.isValid() ? card->trailingColor : c.onSurfaceVariant;
        int width = 0;
        if (!card->trailingIcon.isEmpty()) {
            width = 24;
            const QPixmap glyph = Icons::pixmap(card->trailingIcon, color, 24, IconStyle::Outlined,
                                                painter->device()->devicePixelRatioF());
            painter->drawPixmap(inner.right() + 1 - 24, inner.top() + (inner.height() - 24) / 2, glyph);
        } else {
            // an amount or a status is drawn whole: the title and subtitles give way. The width is
            // rounded up, as a rect at the rounded advance may be a fraction too narrow for the text.
            width = qMin(int(std::ceil(QFontMetricsF(m_trailingFont).horizontalAdvance(card->trailingText))),
                         qMax(0, inner.width()));
            painter->setFont(m_trailingFont);
            painter->setPen(color);
            const QRect area(inner.right() + 1 - width, inner.top(), width, inner.height());
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, card->trailingText);
        }
        inner.setRight(inner.right() - width - kGap);
    }

    // the text block sits centred beside the avatar
    int textHeight = m_titleMetrics.height() + subtitlesHeight(*card) +
                     (card->chips.isEmpty() ? 0 : kChipTop + kChipHeight) +
                     (card->progress ? kProgressTop + kProgressHeight : 0);
    int y = inner.top() + qMax(0, (inner.height() - textHeight) / 2);
    const int width = qMax(0, inner.width());
    painter->setFont(m_titleFont);
    painter->setPen(card->mutedTitle ? c.onSurfaceVariant : c.onSurface);
    painter->drawText(QRect(inner.left(), y, width, m_titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      m_titleMetrics.elidedText(card->title, Qt::ElideRight, width));
    y += m_titleMetrics.height();
    painter->setPen(c.onSurfaceVariant);
    for (int line = 0; line < card->subtitles.size(); ++line) {
        const QFont &font = lineFont(*card, line);
        const int height = lineHeight(*card, line);
        painter->setFont(font);
        painter->drawText(QRect(inner.left(), y, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(card->subtitles.at(line), Qt::ElideRight, width));
        y += height;
    }
    if (!card->chips.isEmpty()) {
        y += kChipTop;
        int x = inner.left();
        painter->setFont(m_chipFont);
        for (const auto &chip : card->chips) {
            const int room = inner.left() + width - x;
            if (room < 24)
                break;
            const int natural = m_chipMetrics.horizontalAdvance(chip.text) + 16;
            const int chipWidth = qMin(natural, room);
            const QRectF area(x, y, chipWidth, kChipHeight);
            const QColor background = chip.background.isValid() ? chip.background : c.secondaryContainer;
            const QColor foreground = chip.foreground.isValid() ? chip.foreground : c.onSecondaryContainer;
            painter->setPen(Qt::NoPen);
            painter->setBrush(background);
            painter->drawRoundedRect(area, 8, 8);
            painter->setPen(foreground);
            // elide only a chip that is cut short: eliding at its own width may drop the last letter
            painter->drawText(area, Qt::AlignCenter,
                              chipWidth == natural
                                  ? chip.text
                                  : m_chipMetrics.elidedText(chip.text, Qt::ElideRight, chipWidth - 16));
            x += chipWidth + kChipGap;
        }
        y += kChipHeight;
    }
    if (card->progress) {
        y += kProgressTop;
        const QRectF track(inner.left(), y, width, kProgressHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.surfaceContainerHighest);
        painter->drawRoundedRect(track, 2, 2);
        const qreal share = qBound(0.0, *card->progress, 1.0);
        if (share > 0) {
            painter->setBrush(card->progressColor.isValid() ? card->progressColor : c.primary);
            painter->drawRoundedRect(
                QRectF(track.left(), track.top(), track.width() * share, kProgressHeight), 2, 2);
        }
    }
    painter->restore();
}
