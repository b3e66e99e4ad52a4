/*
 * Reads a server record into a weighing value, writes the editable part back as JSON, and derives
 * display texts from the value. fromRecord is the way in; the display methods work on what it left
 * and put a dash where an optional value is absent. The receipt stays raw JSON in the value and is
 * parsed when receipt() is called, which receiptNumber and awaitsCollectiveBilling build on.
 * weighInBody stands apart: it makes the create body from plain input, before any record exists.
 */
#include "features/weighing/data/models/weighing_record_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"
#include "features/weighing/domain/weighing_calculation.h"

using namespace Qt::StringLiterals;
using record_read::aboveZero;
using record_read::expanded;
using record_read::optionalText;
using record_write::orNull;

namespace
{

QString tonnesOrDash(const std::optional<double> &tonnes)
{
    return tonnes ? formatTonnes(*tonnes) : u"-"_s;
}

} // namespace

QString formatTonnes(double tonnes)
{
    // QString::number ignores the system locale, so the point stays a point on a German machine
    // too. Three decimals of a tonne are whole kilograms: 7.5 becomes "7.500 t".
    return QString::number(tonnes, 'f', 3) + u" t"_s;
}

WeighingRecordModel WeighingRecordModel::fromRecord(const pb::RecordModel &r)
{
    WeighingRecordModel w;
    w.id = r.id();
    w.numberPlate = r.getString(u"number_plate"_s);
    w.client = optionalText(r, u"client"_s);
    // The id and the expanded client are read separately, so a record can have a client id and
    // still no expandedClient when the relation was not expanded.
    w.expandedClient = expanded<ClientModel>(r, u"client"_s);
    w.constructionSite = optionalText(r, u"construction_site"_s);
    w.expandedConstructionSite = expanded<ConstructionSiteModel>(r, u"construction_site"_s);
    w.material = optionalText(r, u"material"_s);
    w.expandedMaterial = expanded<BulkGoodsPriceModel>(r, u"material"_s);
    w.materialName = optionalText(r, u"material_name"_s);
    w.weightIn = r.getDouble(u"weight_in"_s);
    w.weightInTime = record_read::date(r, u"weight_in_time"_s);
    // A stored 0 therefore means "not weighed out yet" and shows as a dash, while weightIn above
    // keeps its 0.
    w.weightOut = aboveZero(r, u"weight_out"_s);
    w.weightOutTime = record_read::date(r, u"weight_out_time"_s);
    w.netWeight = aboveZero(r, u"net_weight"_s);
    w.direction = record_read::enumeration<WeighingDirection>(r, u"direction"_s);
    w.status = fromString<WeighingStatus>(r.getString(u"status"_s));
    w.offer = optionalText(r, u"offer"_s);
    w.weighingSession = optionalText(r, u"weighing_session"_s);
    w.notes = optionalText(r, u"notes"_s);
    // an older record may hold a snapshot without quantity; it has no usable line
    const QJsonValue snapshot = r.get(u"price_snapshot"_s);
    // Both conditions must hold, otherwise priceSnapshot stays empty and billing::estimatedGross
    // leaves the record out of its sum.
    if (snapshot.isObject() && snapshot.toObject().contains(u"quantity"_s))
        w.priceSnapshot = LineItemModel::fromJson(snapshot.toObject());
    w.constructionSiteText = r.getString(u"construction_site_text"_s);
    w.measurementMode = r.getString(u"measurement_mode"_s);
    w.quantity = r.getDouble(u"quantity"_s);
    w.quantityUnit = r.getString(u"quantity_unit"_s);
    const QJsonValue receipt = r.get(u"receipt_snapshot"_s);
    // Anything but an object, null included, leaves the record without a receipt.
    if (receipt.isObject())
        w.receiptSnapshot = receipt.toObject();
    // The server compares this number at a weigh-out, so it has to stay as read and is not part of
    // toJson.
    w.revision = r.getInt(u"revision"_s);
    w.created = safeParseDate(r.created());
    w.updated = safeParseDate(r.updated());
    return w;
}

QJsonObject WeighingRecordModel::toJson() const
{
    // An absent direction or price snapshot is sent as an explicit null, so its key is still in
    // the body. The plain text fields go out as they are, empty text included.
    return QJsonObject{
        {u"number_plate"_s, numberPlate},
        {u"client"_s, orNull(client)},
        {u"construction_site"_s, orNull(constructionSite)},
        {u"material"_s, orNull(material)},
        {u"material_name"_s, orNull(materialName)},
        {u"weight_in"_s, weightIn},
        {u"weight_in_time"_s, orNull(weightInTime)},
        {u"weight_out"_s, orNull(weightOut)},
        {u"weight_out_time"_s, orNull(weightOutTime)},
        {u"net_weight"_s, orNull(netWeight)},
        {u"direction"_s, direction ? QJsonValue(enumName(*direction)) : QJsonValue(QJsonValue::Null)},
        {u"status"_s, wireString(status)},
        {u"offer"_s, orNull(offer)},
        {u"weighing_session"_s, orNull(weighingSession)},
        {u"notes"_s, orNull(notes)},
        {u"price_snapshot"_s,
         priceSnapshot ? QJsonValue(priceSnapshot->toJson()) : QJsonValue(QJsonValue::Null)},
        {u"construction_site_text"_s, constructionSiteText},
        {u"measurement_mode"_s, measurementMode},
        {u"quantity"_s, quantity},
        {u"quantity_unit"_s, quantityUnit},
    };
}

QString WeighingRecordModel::orderNumber() const
{
    // Records of one visit share the session and so the order number. The first weighing has its
    // own id as session (see weighInBody), so the fallback gives it the same number.
    return u"A-"_s + weighingSession.value_or(id).toUpper();
}

std::optional<WeighingReceiptSnapshot> WeighingRecordModel::receipt() const
{
    // Parsed anew on each call, so callers that need several fields keep the result in a local.
    return receiptSnapshot ? std::optional(WeighingReceiptSnapshot::fromJson(*receiptSnapshot))
                           : std::nullopt;
}

QString WeighingRecordModel::receiptNumber() const
{
    const auto stored = receipt();
    // a receipt without a usable number is still this record's receipt
    if (stored && stored->receiptNumber && !stored->receiptNumber->isEmpty())
        return *stored->receiptNumber;
    // Built from the record id, not the session: two records of one visit without a stored number
    // get different receipt numbers, though their order number is the same.
    return u"WS-"_s + id.toUpper();
}

QString WeighingRecordModel::clientDisplay() const
{
    // Depends on the expansion alone. A record whose client id is set but not expanded shows the
    // dash.
    return expandedClient ? expandedClient->displayName() : u"-"_s;
}

bool WeighingRecordModel::awaitsCollectiveBilling() const
{
    // a receipt paid in cash or by card is "billed" at once; only one taken on account waits
    const auto stored = receipt();
    // The test for a stored receipt must come first, since the last condition reads through it. A
    // record without a receipt never waits.
    return stored && status != WeighingStatus::invoiced && stored->awaitsBilling();
}

bool WeighingRecordModel::isQuantity() const
{
    // An exact comparison: an open weighing with an empty mode is not a quantity.
    return measurementMode == u"quantity"_s;
}

QString WeighingRecordModel::weightInDisplay() const
{
    // weightIn is not optional, so a missing weight shows as "0.000 t", not as a dash.
    return formatTonnes(weightIn);
}

QString WeighingRecordModel::weightOutDisplay() const
{
    return tonnesOrDash(weightOut);
}

QString WeighingRecordModel::netWeightDisplay() const
{
    return tonnesOrDash(netWeight);
}

QString WeighingRecordModel::weightInTimeDisplay() const
{
    if (!weightInTime)
        return u"-"_s;
    // Case matters in the pattern: MM is the month, mm the minute. A weigh-in stored as 22:30 UTC
    // shows as 23:30 where local time is one hour ahead.
    return weightInTime->toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s);
}

QJsonObject weighInBody(const WeighInValues &values)
{
    // The plate key comes from the same plate that is stored, which is what lets getActiveByPlate
    // find the vehicle later. An absent client or site goes out as empty text here.
    return QJsonObject{
        {u"id"_s, values.id},
        {u"number_plate"_s, values.numberPlate},
        {u"plate_key"_s, WeighingCalculation::plateKey(values.numberPlate)},
        {u"weight_in"_s, values.weightIn},
        {u"weight_in_time"_s, values.weightInTime.toUTC().toString(Qt::ISODateWithMs)},
        {u"status"_s, u"weighed_in"_s},
        {u"client"_s, values.clientId},
        {u"construction_site"_s, values.siteId},
        {u"construction_site_text"_s, values.siteText},
        {u"notes"_s, values.notes},
        {u"weighing_session"_s, values.id}, // a visit is named after its first weighing
    };
}
