/*
 * Builds the JSON of one receipt and of the weighing it covers, with fixed values so that
 * expectations can be written out. receiptMap() embeds weighedRecord(), and each call returns a
 * fresh object that a test may change.
 */
#pragma once
// A stored weighing receipt as the record server keeps it at checkout: one intake of rubble.
#include "features/shared/data/models/line_item_model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace testsupport
{

inline QJsonObject weighedRecord()
{
    using namespace Qt::StringLiterals;
    // Weighed rather than counted, so the quantity is null and the net weight is the difference of
    // the two weighings: 32.48 - 14.2 = 18.28.
    return QJsonObject{
        {u"material_name"_s, u"Bauschutt"_s},
        {u"direction"_s, u"intake"_s},
        {u"eak_number"_s, u""_s},
        {u"construction_site"_s, u""_s},
        {u"measurement_mode"_s, u"weight"_s},
        {u"quantity"_s, QJsonValue::Null},
        {u"quantity_unit"_s, u""_s},
        {u"weight_in"_s, 32.48},
        {u"weight_in_time"_s, u"2025-02-03T13:07:00.000Z"_s},
        {u"weight_out"_s, 14.2},
        {u"weight_out_time"_s, u"2025-02-03T13:31:00.000Z"_s},
        {u"net_weight"_s, 18.28},
        {u"notes"_s, u""_s},
    };
}

inline QJsonObject receiptMap()
{
    using namespace Qt::StringLiterals;
    // On account and unbilled, so cash and change are null. The gross total is the net one plus 19
    // %: 155.36 * 1.19 = 184.8784, kept as 184.88.
    return QJsonObject{
        {u"receipt_number"_s, u"WS-2025-000123"_s},
        {u"created_at"_s, u"2025-02-03T13:40:00.000Z"_s},
        {u"client_id"_s, u"clientabc123456"_s},
        {u"client_name"_s, u"Muster Bau GmbH"_s},
        {u"client_address"_s, u"Hauptstraße 1, 04109 Leipzig"_s},
        {u"client_email"_s, QJsonValue::Null},
        {u"number_plate"_s, u"L-AB 123"_s},
        {u"payment_method"_s, u"onAccount"_s},
        {u"payment_status"_s, u"unbilled"_s},
        {u"cash_received"_s, QJsonValue::Null},
        {u"change"_s, QJsonValue::Null},
        {u"total_net"_s, 155.36},
        {u"total_gross"_s, 184.88},
        {u"line_items"_s,
         QJsonArray{LineItemModel{u"Bauschutt"_s, std::nullopt, 18.28, u"t"_s, 8.5, 19}.toJson()}},
        {u"records"_s, QJsonArray{weighedRecord()}},
        {u"record_ids"_s, QJsonArray{u"recabc123456789"_s}},
    };
}

} // namespace testsupport
