/*
 * Converts business documents between stored records, weighing receipts and request bodies.
 * Reading a record is strict about its lines, which go through readLineItems, while a receipt is
 * checked key by key and refused at the first mistyped one. Writing converges on offerBody: toJson
 * fills an OfferValues from the model and hands it over, so key names and null handling sit in one
 * place. The calculated totals then choose between the stored totals and the sum of the lines,
 * depending on the fields the two readers set.
 */
#include "features/shared/data/models/offer_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/pocketbase/related_models.h"
#include "core/utils/date_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;
using record_read::optionalText;
using record_read::storedNumber;
using record_write::insertIfSet;
using record_write::orNull;

namespace
{

// PocketBase holds an unset number field as 0, so numbers below 1 read as absent: 0 gives nullopt,
// 1 gives 1.
std::optional<int> atLeastOne(const pb::RecordModel &record, const QString &key)
{
    const int number = record.getInt(key);
    if (number >= 1)
        return number;
    return std::nullopt;
}

// Index 10 is the character right after yyyy-MM-dd, so "2024-05-01 08:30:00Z" is parsed as
// "2024-05-01T08:30:00Z". The size test keeps shorter text from being indexed out of range. Empty
// text gives no valid moment and throws; the message quotes the text as it came in.
QDateTime parseIsoStrict(const QString &text)
{
    QString normalised = text;
    // the server's own form puts a blank between date and time
    if (normalised.size() > 10 && normalised.at(10) == u' ')
        normalised[10] = u'T';
    QDateTime moment = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!moment.isValid())
        throw FormatError(u"Ungültiges Datum in „created_at“: %1"_s.arg(text));
    return moment;
}

} // namespace

// All or nothing: the first bad element throws, so a caller does not get a partial list.
// linkedOffer relies on that exception to fall back to the header.
QList<LineItemModel> readLineItems(const QJsonValue &stored)
{
    QJsonArray array;
    // The lines may arrive as a JSON array or as text that encodes one; both forms end in the same
    // array and pass the same element checks below.
    if (stored.isArray()) {
        array = stored.toArray();
    } else if (stored.isString() && !stored.toString().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw FormatError(u"Positionen sind kein gültiges JSON: %1"_s.arg(error.errorString()));
        // Text such as {"a":1} parses without an error yet holds an object, so a successful parse
        // alone does not prove there are lines.
        if (!document.isArray())
            throw JsonTypeError(u"line_items_json"_s, u"array"_s, QJsonValue(document.object()));
        array = document.array();
    } else {
        return {};
    }
    QList<LineItemModel> lines;
    lines.reserve(array.size());
    // as_const selects the const iterators; the plain loop would make the implicitly shared array
    // detach, copying it for nothing.
    for (const auto &element : std::as_const(array)) {
        if (!element.isObject())
            throw JsonTypeError(u"line_items_json"_s, u"object"_s, element);
        lines.append(LineItemModel::fromJson(element.toObject()));
    }
    return lines;
}

OfferModel OfferModel::fromRecord(const pb::RecordModel &r, pb::RelatedModels *related)
{
    OfferModel o;
    o.id = r.getString(u"id"_s);
    o.lexwareId = optionalText(r, u"lexware_id"_s);
    o.invoiceNinjaId = optionalText(r, u"invoice_ninja_id"_s);
    o.documentType = fromString<DocumentType>(r.getString(u"document_type"_s));
    o.sourceType = fromString<OfferSourceType>(r.getString(u"source_type"_s));
    o.sourceId = optionalText(r, u"source_id"_s);
    o.client = r.getString(u"client"_s);
    // The relation's id and its expanded record are kept apart: when the read did not expand the
    // client, the id is still there and expandedClient stays empty. The construction site below
    // works the same way.
    if (const auto client = r.expandedOne(u"client"_s))
        o.expandedClient = pb::readRelated<ClientModel>(*client, related);
    o.constructionSite = optionalText(r, u"construction_site"_s);
    if (const auto site = r.expandedOne(u"construction_site"_s))
        o.expandedConstructionSite = pb::readRelated<ConstructionSiteModel>(*site, related);
    o.title = optionalText(r, u"title"_s);
    o.introduction = optionalText(r, u"introduction"_s);
    o.remark = optionalText(r, u"remark"_s);
    o.status = fromString<OfferStatus>(r.getString(u"status"_s));
    o.voucherDate = safeParseDate(r.getString(u"voucher_date"_s));
    o.totalNet = storedNumber(r, u"total_net"_s);
    o.totalGross = storedNumber(r, u"total_gross"_s);
    // Unreadable lines end the whole read here, header included. Code that wants the header
    // regardless must remove the key first, as linkedOffer does.
    o.lineItems = readLineItems(r.get(u"line_items_json"_s));
    o.lexwareVersion = atLeastOne(r, u"lexware_version"_s);
    o.parentOffer = optionalText(r, u"parent_offer"_s);
    o.abschlagNumber = atLeastOne(r, u"abschlag_number"_s);
    o.isSchlussrechnung = r.getBool(u"is_schlussrechnung"_s);
    o.notes = optionalText(r, u"notes"_s);
    const QJsonValue checkout = r.get(u"weighing_checkout"_s);
    // An object of any content sets weighingCheckout, even an empty one, whereas offer_document
    // below counts only when it has at least one key. Both results decide in calculatedTotalNet
    // and calculatedTotalGross whether the stored totals are used.
    if (checkout.isObject())
        o.weighingCheckout = checkout.toObject();
    const QJsonValue document = r.get(u"offer_document"_s);
    o.hasOfferDocument = document.isObject() && !document.toObject().isEmpty();
    o.reviewState = r.getString(u"review_state"_s);
    o.assignedTo = r.getString(u"assigned_to"_s);
    o.issuedNumber = r.getString(u"issued_number"_s);
    o.created = safeParseDate(r.getString(u"created"_s));
    o.updated = safeParseDate(r.getString(u"updated"_s));
    return o;
}

OfferModel OfferModel::fromWeighingReceipt(const QJsonObject &receipt, const QString &id)
{
    OfferModel o;
    o.id = id;

    // A missing or null client_id is accepted and leaves client empty; another type, such as the
    // number 5, throws.
    const QJsonValue clientId = receipt.value(u"client_id"_s);
    if (clientId.isString())
        o.client = clientId.toString();
    else if (!clientId.isNull() && !clientId.isUndefined())
        throw JsonTypeError(u"client_id"_s, u"string or null"_s, clientId);

    const QJsonValue createdAt = receipt.value(u"created_at"_s);
    if (!createdAt.isString())
        throw JsonTypeError(u"created_at"_s, u"string"_s, createdAt);
    const QDateTime moment = parseIsoStrict(createdAt.toString());
    o.voucherDate = moment;
    o.created = moment;
    o.updated = moment;

    // Pairing each key with the address of its field lets both totals share one check. A missing
    // key yields an undefined value, which is no double and therefore throws as a mistyped one
    // does.
    for (const auto &[key, target] :
         {std::pair{u"total_net"_s, &o.totalNet}, std::pair{u"total_gross"_s, &o.totalGross}}) {
        const QJsonValue total = receipt.value(key);
        if (!total.isDouble())
            throw JsonTypeError(key, u"number"_s, total);
        *target = total.toDouble(); // a 0 stays 0 here
    }

    // The receipt's key is line_items, not line_items_json, and must hold a real array: text is
    // not decoded here as it is in readLineItems. An empty array is accepted and gives no lines.
    const QJsonValue lines = receipt.value(u"line_items"_s);
    if (!lines.isArray())
        throw JsonTypeError(u"line_items"_s, u"array"_s, lines);
    const QJsonArray array = lines.toArray();
    for (const auto &element : array) {
        if (!element.isObject())
            throw JsonTypeError(u"line_items"_s, u"object"_s, element);
        o.lineItems.append(LineItemModel::fromJson(element.toObject()));
    }

    o.documentType = DocumentType::deliveryNote;
    o.sourceType = OfferSourceType::weighing;
    o.status = OfferStatus::draft;
    // Keeping the receipt marks the model as a weighing document, so the calculated totals return
    // the receipt's own figures instead of summing the lines.
    o.weighingCheckout = receipt;
    return o;
}

// Only the calendar day of voucherDate is written; its time is dropped. The expanded client and
// site, reviewState, assignedTo and issuedNumber are not handed over, so a body built here does
// not carry them. A new field to be stored must be added to OfferValues, here and in offerBody.
QJsonObject OfferModel::toJson() const
{
    return offerBody({.lexwareId = lexwareId,
                      .invoiceNinjaId = invoiceNinjaId,
                      .documentType = documentType,
                      .sourceType = sourceType,
                      .sourceId = sourceId,
                      .client = client,
                      .constructionSite = constructionSite,
                      .title = title,
                      .introduction = introduction,
                      .remark = remark,
                      .status = status,
                      .voucherDate = voucherDate.date(),
                      .totalNet = totalNet.value_or(0),
                      .totalGross = totalGross.value_or(0),
                      .lineItems = lineItems,
                      .lexwareVersion = lexwareVersion,
                      .parentOffer = parentOffer,
                      .abschlagNumber = abschlagNumber,
                      .isSchlussrechnung = isSchlussrechnung,
                      .notes = notes,
                      .weighingCheckout = weighingCheckout});
}

QJsonObject offerBody(const OfferValues &values)
{
    QJsonArray lines;
    for (const auto &line : values.lineItems)
        lines.append(line.toJson());
    QJsonObject json{
        {u"lexware_id"_s, orNull(values.lexwareId)},
        {u"invoice_ninja_id"_s, orNull(values.invoiceNinjaId)},
        {u"document_type"_s, wireString(values.documentType)},
        {u"source_type"_s, wireString(values.sourceType)},
        {u"source_id"_s, orNull(values.sourceId)},
        {u"client"_s, values.client},
        {u"construction_site"_s, orNull(values.constructionSite)},
        {u"title"_s, orNull(values.title)},
        {u"introduction"_s, orNull(values.introduction)},
        {u"remark"_s, orNull(values.remark)},
        {u"status"_s, wireString(values.status)},
        {u"voucher_date"_s, values.voucherDate.toString(Qt::ISODate)},
        {u"line_items_json"_s, lines},
        {u"lexware_version"_s, orNull(values.lexwareVersion)},
        {u"parent_offer"_s, orNull(values.parentOffer)},
        {u"abschlag_number"_s, orNull(values.abschlagNumber)},
        {u"is_schlussrechnung"_s, values.isSchlussrechnung},
        {u"notes"_s, orNull(values.notes)},
    };
    // From here on an absent value leaves its key out, while the absent values above are written
    // as null. The difference matters for the totals, where a missing key asks the server to sum
    // the lines and a 0 is a given total.
    insertIfSet(json, u"total_net"_s, values.totalNet);
    insertIfSet(json, u"total_gross"_s, values.totalGross);
    insertIfSet(json, u"weighing_checkout"_s, values.weighingCheckout);
    insertIfSet(json, u"offer_document"_s, values.offerDocument);
    insertIfSet(json, u"review_state"_s, values.reviewState);
    insertIfSet(json, u"assigned_to"_s, values.assignedTo);
    return json;
}

QJsonObject offerStatusChange(OfferStatus status)
{
    return {{u"status"_s, wireString(status)}};
}

// Both keys travel in one change, so a write does not record the id while leaving the old status
// behind.
QJsonObject offerTransferChange(const QString &invoiceNinjaId)
{
    return {{u"invoice_ninja_id"_s, invoiceNinjaId}, {u"status"_s, wireString(OfferStatus::open)}};
}

// For a weighing or a builder document the stored total wins even where the lines add up to
// something else, and an absent one counts as 0. Otherwise the stored total is ignored: lines of 2
// × 10 and 1 × 5 give 25 whatever totalNet holds.
double OfferModel::calculatedTotalNet() const
{
    if (weighingCheckout || hasOfferDocument)
        return totalNet.value_or(0);
    return line_items::netSum(lineItems);
}

// Follows the same choice as calculatedTotalNet; the two conditions must stay alike, or net and
// gross would come from different sources. From the lines, 2 × 50 at 19 percent gives 119.
double OfferModel::calculatedTotalGross() const
{
    if (weighingCheckout || hasOfferDocument)
        return totalGross.value_or(0);
    return line_items::grossSum(lineItems);
}
