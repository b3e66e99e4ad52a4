/*
 * Draws each row of a CardListModel as a card and tells the view how tall it is. heightFor() adds
 * up the heights of the parts, layoutFor() turns the row's rectangle into one rectangle for each
 * part, and paint() draws into those rectangles without measuring positions again. The first two
 * have to add up the same parts with the same constants, or text would run out of its card. Rows
 * of any other model are left to the base class.
 */
#include "core/widgets/card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace
{
// The vertical measures here count in heightFor() as well as in layoutFor(); a part given new
// spacing in one needs it in the other.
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
constexpr int kTagHeight = 20; // the small tags after the title and leading a line
constexpr int kTagGap = 6;
constexpr int kTagPadX = 8;
constexpr int kChipIcon = 14; // a chip's or tag's own symbol
constexpr int kLineIcon = 16; // the symbol leading a subtitle line
constexpr int kIconGap = 4;
constexpr int kPillPadX = 10;
constexpr int kPillPadY = 4;

// The list of tags may be shorter than the list of subtitles, so the bounds test comes first.
bool hasTags(const CardSpec &card, int line)
{
    return line < card.subtitleTags.size() && !card.subtitleTags.at(line).isEmpty();
}

// Takes the family from the application font and fixes the size in pixels, which the pixel
// constants above are matched to.
QFont sized(int pixelSize, QFont::Weight weight, bool italic = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}
} // namespace

// Fonts and metrics are made once and reused for every row, so a later change of the application
// font does not reach them. Members are initialised in the order the class declares them, so each
// font has to be declared before the metrics built from it.
CardDelegate::CardDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_titleFont(sized(16, QFont::DemiBold)),
      m_bodyFont(sized(14, QFont::Normal)), m_smallFont(sized(12, QFont::Normal)),
      m_noteFont(sized(12, QFont::Normal, true)), m_chipFont(sized(12, QFont::DemiBold)),
      m_trailingFont(sized(14, QFont::DemiBold)), m_pillFont(sized(12, QFont::Medium)),
      m_titleMetrics(m_titleFont), m_bodyMetrics(m_bodyFont), m_smallMetrics(m_smallFont),
      m_chipMetrics(m_chipFont), m_trailingMetrics(m_trailingFont), m_pillMetrics(m_pillFont)
{
}

// Returns a reference to a member, so no font is copied per line. value() supplies Body for lines
// beyond the end of the style list.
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

// Both small styles share one height, since they differ only in the slant. A text height of 17
// stays 17 without tags and becomes 24 with them.
int CardDelegate::lineHeight(const CardSpec &card, int line) const
{
    const int text = card.subtitleStyles.value(line, CardLineStyle::Body) == CardLineStyle::Body
                         ? m_bodyMetrics.height()
                         : m_smallMetrics.height();
    // a line of tags keeps a little air between the tags of the lines above and below
    return hasTags(card, line) ? qMax(text, kTagHeight + 4) : text;
}

int CardDelegate::subtitlesHeight(const CardSpec &card) const
{
    int height = 0;
    for (int line = 0; line < card.subtitles.size(); ++line)
        height += lineHeight(card, line);
    return height;
}

// The same rule as for a tagged line: 24 pixels at least, once tags follow the title.
int CardDelegate::titleHeight(const CardSpec &card) const
{
    return card.titleTags.isEmpty() ? m_titleMetrics.height() : qMax(m_titleMetrics.height(), kTagHeight + 4);
}

// The natural width, before any cut for lack of room: a text of 40 pixels gives 56, and 74 with an
// icon.
int CardDelegate::tagWidth(const CardChip &tag) const
{
    return m_chipMetrics.horizontalAdvance(tag.text) + 2 * kTagPadX +
           (tag.icon.isEmpty() ? 0 : kChipIcon + kIconGap);
}

// Returns null for another kind of model, a proxy included, and for rows out of range; callers
// then fall back to the base class. The pointer leads into the model's own data, so it should not
// be kept beyond the current call.
const CardSpec *CardDelegate::cardAt(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CardListModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->card(index.row());
}

// With a title of 20, two lines of 17 and chips, the content is 20 + 34 + 32 = 86, and padding and
// margins add 40 to make 126. The avatar sets only a minimum: a lone title of 20 beside it gives
// 40 + 40 = 80.
int CardDelegate::heightFor(const CardSpec &card) const
{
    int content = titleHeight(card) + subtitlesHeight(card);
    if (!card.chips.isEmpty())
        content += kChipTop + kChipHeight;
    if (card.progress)
        content += kProgressTop + kProgressHeight;
    if (!card.avatarIcon.isEmpty())
        content = qMax(content, kAvatar);
    return content + 2 * kPadding + 2 * kMarginY;
}

// The height does not depend on the width, because no text wraps; what is too long is cut short
// when painted.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardSpec *card = cardAt(index);
    if (!card)
        return QStyledItemDelegate::sizeHint(option, index);
    return {1, heightFor(*card)}; // the view stretches each row to its width
}

// Takes the avatar from the left and the trailing part from the right, then stacks the text in
// what remains. Parts the card lacks keep an empty rectangle, which paint() tests for. Tags and
// chips that find no room get no rectangle, so those lists may be shorter than the card's.
CardDelegate::Layout CardDelegate::layoutFor(const CardSpec &card, const QRect &row) const
{
    Layout layout;
    QRect inner =
        row.adjusted(kMarginX + kPadding, kMarginY + kPadding, -kMarginX - kPadding, -kMarginY - kPadding);
    if (!card.avatarIcon.isEmpty()) {
        // QRect::right() is the last pixel inside, hence the + 1 here and below. In a row 400 wide
        // starting at 0 the avatar covers 24 to 63, and the text begins at 80.
        layout.avatar = QRect(inner.left(), inner.top() + (inner.height() - kAvatar) / 2, kAvatar, kAvatar);
        inner.setLeft(layout.avatar.right() + 1 + kGap);
    }

    if (!card.trailingIcon.isEmpty()) {
        // In the same row of 400 the icon covers 352 to 375, and the text then ends at 335.
        layout.trailing = QRect(inner.right() + 1 - 24, inner.top() + (inner.height() - 24) / 2, 24, 24);
        inner.setRight(inner.right() - 24 - kGap);
    } else if (!card.trailingText.isEmpty()) {
        // an amount or a status is drawn whole: the title and subtitles give way. The width is
        // rounded up, as a rect at the rounded advance may be a fraction too narrow for the text.
        const QFont &font = card.trailingPill ? m_pillFont : m_trailingFont;
        const int text = int(std::ceil(QFontMetricsF(font).horizontalAdvance(card.trailingText)));
        const int room = qMax(0, inner.width());
        if (card.trailingPill) {
            // A text of 60 pixels makes a pill of 80, unless the card has less room than that.
            const int width = qMin(text + 2 * kPillPadX, room);
            const int height = m_pillMetrics.height() + 2 * kPillPadY;
            layout.trailing =
                QRect(inner.right() + 1 - width, inner.top() + (inner.height() - height) / 2, width, height);
        } else {
            const int width = qMin(text, room);
            layout.trailing = QRect(inner.right() + 1 - width, inner.top(), width, inner.height());
        }
        inner.setRight(inner.right() - layout.trailing.width() - kGap);
    }

    // the text block sits centred beside the avatar
    const int titleH = titleHeight(card);
    // Has to be the same sum as in heightFor(). The row is taller than this only when the avatar
    // decides its height: a text block of 20 beside the 40 of the avatar moves down by 10.
    const int textHeight = titleH + subtitlesHeight(card) +
                           (card.chips.isEmpty() ? 0 : kChipTop + kChipHeight) +
                           (card.progress ? kProgressTop + kProgressHeight : 0);
    int y = inner.top() + qMax(0, (inner.height() - textHeight) / 2);
    const int left = inner.left();
    // A trailing part that took all the room leaves inner with a negative width, as the gap is
    // still subtracted; the text then gets 0.
    const int width = qMax(0, inner.width());
    const int right = left + width;

    // places tags from x on, as many as leave a useful width; returns where the next part starts
    const auto placeTags = [&](const QList<CardChip> &tags, int x, int top, int height, QList<QRect> &out) {
        for (const auto &tag : tags) {
            const int room = right - x;
            // Less than 24 pixels ends the row of tags; otherwise the last tag is cut to the room
            // left. With 100 pixels and two tags of 56, the first is whole, the second starts at
            // 62 and is 38 wide. The returned x can then lie beyond right, which the callers have
            // to bear.
            if (room < 24)
                break;
            const int tagW = qMin(tagWidth(tag), room);
            out.append(QRect(x, top + (height - kTagHeight) / 2, tagW, kTagHeight));
            x += tagW + kTagGap;
        }
        return x;
    };

    if (card.titleTags.isEmpty()) {
        layout.title = QRect(left, y, width, titleH);
    } else {
        // the tags follow the title's text; a long title gives way to them
        int tags = 0;
        for (const auto &tag : card.titleTags)
            tags += kTagGap + tagWidth(tag);
        const int natural = int(std::ceil(QFontMetricsF(m_titleFont).horizontalAdvance(card.title)));
        // The title gives way down to half the width and no further. With 200 pixels and a title
        // of 300, tags needing 80 leave it 120, while tags needing 150 leave it 100 and are
        // themselves cut or dropped. A short title keeps its natural width, so the tags stand
        // right behind it.
        const int titleW = qMin(natural, qMax(width / 2, width - tags));
        layout.title = QRect(left, y, qMax(0, titleW), titleH);
        placeTags(card.titleTags, left + titleW + kTagGap, y, titleH, layout.titleTags);
    }
    y += titleH;

    layout.lines.reserve(card.subtitles.size());
    // Each subtitle gets its entry even when no width is left for it, so that a line's place here
    // is also its place in the card's lists.
    for (int line = 0; line < card.subtitles.size(); ++line) {
        const int height = lineHeight(card, line);
        Line placed;
        int x = left;
        if (hasTags(card, line))
            x = placeTags(card.subtitleTags.at(line), x, y, height, placed.tags);
        // The symbol is left out when tags have used up the room, and the text then gets the rest,
        // which may be 0.
        if (line < card.subtitleIcons.size() && !card.subtitleIcons.at(line).isEmpty() &&
            right - x >= kLineIcon) {
            placed.icon = QRect(x, y + (height - kLineIcon) / 2, kLineIcon, kLineIcon);
            x += kLineIcon + kIconGap;
        }
        placed.text = QRect(x, y, qMax(0, right - x), height);
        layout.lines.append(placed);
        y += height;
    }

    if (!card.chips.isEmpty()) {
        y += kChipTop;
        int x = left;
        for (const auto &chip : card.chips) {
            const int room = right - x;
            if (room < 24)
                break;
            // The 16 is the side padding of both ends together and has to match the 16 that
            // paintChip() subtracts.
            const int natural = m_chipMetrics.horizontalAdvance(chip.text) + 16 +
                                (chip.icon.isEmpty() ? 0 : kChipIcon + kIconGap);
            const int chipWidth = qMin(natural, room);
            layout.chips.append(QRect(x, y, chipWidth, kChipHeight));
            x += chipWidth + kChipGap;
        }
        // Added even if no chip found room, so the progress bar stays where heightFor() reserved
        // its place.
        y += kChipHeight;
    }
    if (card.progress)
        layout.progress = QRect(left, y + kProgressTop, width, kProgressHeight);
    return layout;
}

// Serves the chips and the small tags alike, which differ in the height of the area and the
// radius. The area comes from layoutFor() and may be narrower than the text needs.
void CardDelegate::paintChip(QPainter *painter, const QRect &area, const CardChip &chip, qreal radius) const
{
    const auto &c = AppTheme::scheme();
    const QColor background = chip.background.isValid() ? chip.background : c.secondaryContainer;
    const QColor foreground = chip.foreground.isValid() ? chip.foreground : c.onSecondaryContainer;
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(QRectF(area), radius, radius);
    QRect text = area;
    if (!chip.icon.isEmpty()) {
        // The text is centred with 8 pixels of padding on each side, so its area starts 8 before
        // the point where the letters should begin. For a text of 40 with an icon the chip is 74
        // wide: the area starts at 18 and is 56 wide, which leaves exactly 40 for the text.
        text.setLeft(area.left() + kTagPadX + kChipIcon + kIconGap - 8);
        const QPixmap glyph = Icons::pixmap(chip.icon, foreground, kChipIcon, IconStyle::Outlined,
                                            painter->device()->devicePixelRatioF());
        painter->drawPixmap(area.left() + kTagPadX, area.top() + (area.height() - kChipIcon) / 2, glyph);
    }
    painter->setPen(foreground);
    painter->setFont(m_chipFont);
    // elide only a chip that is cut short: eliding at its own width may drop the last letter
    const int room = text.width() - 16;
    painter->drawText(text, Qt::AlignCenter,
                      m_chipMetrics.horizontalAdvance(chip.text) <= room
                          ? chip.text
                          : m_chipMetrics.elidedText(chip.text, Qt::ElideRight, room));
}

// Works from back to front: card, avatar, trailing part, title, lines, chips, progress. The early
// return for foreign rows stands before save(), so save() and restore() stay paired.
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

    // The extra half pixel puts the middle of the one-pixel outline on pixel centres, so it is
    // drawn sharp and not smeared over two.
    const QRectF box =
        QRectF(option.rect).adjusted(kMarginX + 0.5, kMarginY + 0.5, -kMarginX - 0.5, -kMarginY - 0.5);
    QColor fill = card->fill.isValid() ? card->fill : c.surfaceContainerLow;
    // The hover tint is mixed into the card's own fill, so a card with a special background keeps
    // its colour under the mouse.
    if (option.state & QStyle::State_MouseOver)
        fill = blend(fill, c.onSurface, 0.08);
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    painter->setPen(focused ? QPen(c.primary, 2) : QPen(c.outlineVariant, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, kRadius, kRadius);

    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    // Set only after the box is drawn: a disabled card fades its content, while its background and
    // outline stay at full strength.
    painter->setOpacity(enabled ? 1.0 : 0.38);
    const Layout layout = layoutFor(*card, option.rect);
    const qreal dpr = painter->device()->devicePixelRatioF();

    if (!layout.avatar.isEmpty()) {
        const QColor tint = card->avatarTint.isValid() ? card->avatarTint : c.primary;
        // A solid fill replaces only the circle; the icon keeps the tint either way. Without one
        // the circle is the tint at 15 %.
        QColor circle = card->avatarFill;
        if (!circle.isValid()) {
            circle = tint;
            circle.setAlphaF(0.15);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(circle);
        painter->drawEllipse(layout.avatar);
        const QPixmap glyph = Icons::pixmap(card->avatarIcon, tint, 24, IconStyle::Outlined, dpr);
        // The 8 centres the icon of 24 in the circle of 40.
        painter->drawPixmap(layout.avatar.left() + 8, layout.avatar.top() + 8, glyph);
    }

    if (!layout.trailing.isEmpty()) {
        const QColor color = card->trailingColor.isValid() ? card->trailingColor : c.onSurfaceVariant;
        // The icon comes before the text, in the same order as in layoutFor(); with both set, the
        // rectangle was measured for the icon.
        if (!card->trailingIcon.isEmpty()) {
            const QPixmap glyph = Icons::pixmap(card->trailingIcon, color, 24, IconStyle::Outlined, dpr);
            painter->drawPixmap(layout.trailing.topLeft(), glyph);
        } else if (card->trailingPill) {
            const QRectF pill(layout.trailing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tinted(color, 0.2));
            painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter->setFont(m_pillFont);
            painter->setPen(color);
            painter->drawText(layout.trailing, Qt::AlignCenter | Qt::TextDontClip, card->trailingText);
        } else {
            painter->setFont(m_trailingFont);
            painter->setPen(color);
            painter->drawText(layout.trailing, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                              card->trailingText);
        }
    }

    painter->setFont(m_titleFont);
    painter->setPen(card->mutedTitle ? c.onSurfaceVariant : c.onSurface);
    // Without tags the title has the whole text width, and eliding leaves a title that fits
    // unchanged. Only with tags is the rectangle as narrow as the text, which needs the separate
    // test below.
    const int titleW = layout.title.width();
    // a title placed at its own width is not elided: eliding at that width may drop the last letter
    const bool titleFits =
        !card->titleTags.isEmpty() && QFontMetricsF(m_titleFont).horizontalAdvance(card->title) <= titleW;
    int titleFlags = Qt::AlignLeft | Qt::AlignVCenter;
    if (titleFits)
        titleFlags |= Qt::TextDontClip;
    painter->drawText(layout.title, titleFlags,
                      titleFits ? card->title
                                : m_titleMetrics.elidedText(card->title, Qt::ElideRight, titleW));
    // Counts the placed rectangles, not the card's tags. Placement stops at the first tag without
    // room, so equal positions still belong together.
    for (int i = 0; i < layout.titleTags.size(); ++i)
        paintChip(painter, layout.titleTags.at(i), card->titleTags.at(i), 4);

    const QColor muted = c.onSurfaceVariant;
    for (int line = 0; line < layout.lines.size(); ++line) {
        const Line &placed = layout.lines.at(line);
        for (int i = 0; i < placed.tags.size(); ++i)
            paintChip(painter, placed.tags.at(i), card->subtitleTags.at(line).at(i), 4);
        if (!placed.icon.isEmpty()) {
            const QPixmap glyph =
                Icons::pixmap(card->subtitleIcons.at(line), muted, kLineIcon, IconStyle::Outlined, dpr);
            painter->drawPixmap(placed.icon.topLeft(), glyph);
        }
        // The metrics are made from the line's own font, so an italic note is measured in italics
        // before it is cut.
        const QFont &font = lineFont(*card, line);
        painter->setFont(font);
        painter->setPen(muted);
        painter->drawText(
            placed.text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(card->subtitles.at(line), Qt::ElideRight, placed.text.width()));
    }
    for (int i = 0; i < layout.chips.size(); ++i)
        paintChip(painter, layout.chips.at(i), card->chips.at(i), 8);
    if (!layout.progress.isEmpty()) {
        const QRectF track(layout.progress);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.surfaceContainerHighest);
        painter->drawRoundedRect(track, 2, 2);
        // Values outside 0 to 1 are clamped, so 1.2 fills the track and does not run past it. A
        // share of 0.25 on a track of 200 gives 50; at 0 only the empty track is seen.
        const qreal share = qBound(0.0, *card->progress, 1.0);
        if (share > 0) {
            painter->setBrush(card->progressColor.isValid() ? card->progressColor : c.primary);
            painter->drawRoundedRect(
                QRectF(track.left(), track.top(), track.width() * share, kProgressHeight), 2, 2);
        }
    }
    // Resets the opacity, pen, brush and font, which would otherwise carry over to whatever the
    // view paints next.
    painter->restore();
}
