#include "features/weighing/data/models/manual_stock_movement.h"

using namespace Qt::StringLiterals;

QJsonObject ManualStockMovement::toJson() const
{
    QJsonObject body{
        {u"material_name"_s, materialName},
        {u"bulk_goods_price"_s, priceId},
        {u"quantity_tons"_s, withdrawal ? -quantity : quantity},
        {u"transaction_type"_s, withdrawal ? u"manual_subtract"_s : u"manual_add"_s},
    };
    if (notes)
        body.insert(u"notes"_s, *notes);
    return body;
}
