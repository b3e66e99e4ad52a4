/*
 * Builds edited copies of a document's line list and the two kinds of new line. An edit whose
 * index is out of range returns the list with the same content, so a stale index does no harm.
 */
#include "features/offers/domain/line_item_list.h"

using namespace Qt::StringLiterals;

namespace line_items
{

QList<LineItemModel> replaced(const QList<LineItemModel> &lines, qsizetype index, const LineItemModel &line)
{
    QList<LineItemModel> result = lines;
    if (index >= 0 && index < result.size())
        result[index] = line;
    return result;
}

QList<LineItemModel> removed(const QList<LineItemModel> &lines, qsizetype index)
{
    QList<LineItemModel> result = lines;
    if (index >= 0 && index < result.size())
        result.removeAt(index);
    return result;
}

QList<LineItemModel> movedToGap(const QList<LineItemModel> &lines, qsizetype from, qsizetype gap)
{
    QList<LineItemModel> result = lines;
    if (from < 0 || from >= result.size() || gap < 0 || gap > result.size())
        return result;
    const LineItemModel line = result.takeAt(from);
    // gap counts positions before the removal, so a target behind from shifts by one. With A B C
    // D, from 0 and gap 3, taking A leaves B C D and the insert at 2 gives B C A D.
    result.insert(from < gap ? gap - 1 : gap, line);
    return result;
}

QList<LineItemModel> movedBy(const QList<LineItemModel> &lines, qsizetype index, int steps)
{
    // The final index of the line, not a gap as in movedToGap.
    const qsizetype to = index + steps;
    if (index < 0 || index >= lines.size() || to < 0 || to >= lines.size() || steps == 0)
        return lines;
    QList<LineItemModel> result = lines;
    result.move(index, to);
    return result;
}

LineItemModel freeLine()
{
    return LineItemModel{QString(), std::nullopt, 1, u"Stk"_s, 0, 19};
}

LineItemModel articleLine(const ArticleModel &article)
{
    return LineItemModel{article.name,     article.description,  1,
                         article.unitName, article.unitPriceNet, article.taxRate};
}

} // namespace line_items
