/*
 * Maps stock movements between records and JSON. fromRecord reads a stored record, toJson writes a
 * model, and inventoryTransactionBody builds a body from the values of a movement. The two writers
 * differ on absent optionals: toJson names the key with null, the other leaves it out.
 */
#include "features/weighing/data/models/inventory_transaction_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using record_read::optionalText;
using record_write::insertIfSet;
using record_write::orNull;

InventoryTransactionModel InventoryTransactionModel::fromRecord(const pb::RecordModel &r)
{
    InventoryTransactionModel m;
    m.id = r.id();
    m.materialName = r.getString(u"material_name"_s);
    m.bulkGoodsPrice = optionalText(r, u"bulk_goods_price"_s);
    m.quantityTons = r.getDouble(u"quantity_tons"_s);
    m.transactionType = fromString<InventoryTransactionType>(r.getString(u"transaction_type"_s));
    m.weighingRecord = optionalText(r, u"weighing_record"_s);
    m.notes = optionalText(r, u"notes"_s);
    m.created = safeParseDate(r.created());
    m.updated = safeParseDate(r.updated());
    // a quantity without its unit says nothing; the tonnes count then
    const QString unit = r.getString(u"quantity_unit"_s);
    // Without a unit, quantity stays none and quantityUnit keeps its default "t", even if the
    // record holds a number under quantity.
    if (!unit.isEmpty()) {
        m.quantity = r.getDouble(u"quantity"_s);
        m.quantityUnit = unit;
    }
    return m;
}

// The id, the times, the quantity and its unit stay out, so the result is not a full copy of the
// model.
QJsonObject InventoryTransactionModel::toJson() const
{
    return QJsonObject{
        {u"material_name"_s, materialName},
        {u"bulk_goods_price"_s, orNull(bulkGoodsPrice)},
        {u"quantity_tons"_s, quantityTons},
        {u"transaction_type"_s, wireString(transactionType)},
        {u"weighing_record"_s, orNull(weighingRecord)},
        {u"notes"_s, orNull(notes)},
    };
}

QJsonObject inventoryTransactionBody(const InventoryTransactionValues &values)
{
    QJsonObject body{
        {u"material_name"_s, values.materialName},
        {u"quantity_tons"_s, values.quantityTons},
        {u"transaction_type"_s, wireString(values.transactionType)},
    };
    insertIfSet(body, u"bulk_goods_price"_s, values.bulkGoodsPrice);
    insertIfSet(body, u"notes"_s, values.notes);
    insertIfSet(body, u"quantity"_s, values.quantity);
    insertIfSet(body, u"quantity_unit"_s, values.quantityUnit);
    return body;
}
