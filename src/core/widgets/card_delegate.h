#pragma once
#include "core/widgets/card_content.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>

// Paints the rows of a CardListModel as Material cards: surface-container-low, an outline-variant
// border, radius 12, a hover layer and a focus ring. The height follows the number of subtitle
// lines (and their styles) and whether there are chips, so it is known without measuring any text.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CardDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height of a card with that content, margins included.
    int heightFor(const CardSpec &card) const;

    // Where each part of a card goes in a row of that rectangle; paint draws by it.
    struct Line {
        QRect text;
        QRect icon;        // empty without a symbol
        QList<QRect> tags; // one per tag of the line, left to right
    };
    struct Layout {
        QRect avatar; // empty without an avatar
        QRect title;
        QList<QRect> titleTags;
        QList<Line> lines;
        QList<QRect> chips; // the chips that fit
        QRect trailing;     // the trailing text, pill or icon; empty without one
        QRect progress;
    };
    Layout layoutFor(const CardSpec &card, const QRect &row) const;

private:
    const CardSpec *cardAt(const QModelIndex &index) const;
    const QFont &lineFont(const CardSpec &card, int line) const;
    int lineHeight(const CardSpec &card, int line) const;
    int subtitlesHeight(const CardSpec &card) const;
    int titleHeight(const CardSpec &card) const;
    int tagWidth(const CardChip &tag) const;
    void paintChip(QPainter *painter, const QRect &area, const CardChip &chip, qreal radius) const;

    QFont m_titleFont, m_bodyFont, m_smallFont, m_noteFont, m_chipFont, m_trailingFont, m_pillFont;
    QFontMetrics m_titleMetrics, m_bodyMetrics, m_smallMetrics, m_chipMetrics, m_trailingMetrics,
        m_pillMetrics;
};
