#pragma once
// Offer lines as the tests write them: a name, an amount, a net price, and the tax rate and unit
// most lines have.
#include "features/shared/data/models/line_item_model.h"

#include <QJsonArray>
#include <QList>

namespace testsupport
{

inline LineItemModel line(const QString &name, double quantity, double price, double rate = 19,
                          const QString &unit = QStringLiteral("Stk"))
{
    return LineItemModel{name, std::nullopt, quantity, unit, price, rate};
}

// The lines as an offer record's line_items_json holds them.
inline QJsonArray linesJson(const QList<LineItemModel> &lines)
{
    QJsonArray array;
    for (const auto &line : lines)
        array.append(line.toJson());
    return array;
}

} // namespace testsupport
