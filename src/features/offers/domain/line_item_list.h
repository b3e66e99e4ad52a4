#pragma once
// The edits of a document's line list. Each returns a new list; the given one stays as it was.
// The sums over a list are beside the line (line_item_model.h).
#include "features/articles/data/models/article_model.h"
#include "features/shared/data/models/line_item_model.h"

#include <QList>
#include <optional>

namespace line_items
{

// The line at index replaced; an index outside the list changes nothing.
QList<LineItemModel> replaced(const QList<LineItemModel> &lines, qsizetype index, const LineItemModel &line);
QList<LineItemModel> removed(const QList<LineItemModel> &lines, qsizetype index);
// The line at from taken out and put into the gap before position gap (0 … size), as a drop does.
QList<LineItemModel> movedToGap(const QList<LineItemModel> &lines, qsizetype from, qsizetype gap);
// The line at index moved by steps places (negative: up); past either end changes nothing.
QList<LineItemModel> movedBy(const QList<LineItemModel> &lines, qsizetype index, int steps);

// "Freitext-Position": empty name, 1 "Stk" at 0, 19 %.
LineItemModel freeLine();
// One of the article at its unit, price and rate, with its description.
LineItemModel articleLine(const ArticleModel &article);

} // namespace line_items
