/*
 * Checks how an offer is read from a stored record or from a weighing receipt, what it writes back
 * as JSON and which totals it reports. Records are written as JSON text, parsed by the helpers and
 * handed to OfferModel::fromRecord; receipts go as a JSON object with an id to
 * OfferModel::fromWeighingReceipt. The tests share only constant sample lines and a function that
 * builds a fresh receipt, so none depends on another's outcome.
 */
#include "features/shared/data/models/offer_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Text that holds no JSON object gives an empty object, because QJsonDocument::object() returns
// one then. A typo in a sample therefore shows up as missing fields, not as a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

OfferModel offerFrom(const QByteArray &json)
{
    return OfferModel::fromRecord(pb::RecordModel(object(json)));
}

// Net sum: 2 × 10 + 1 × 5.5 = 25.5. Gross sum: 20 × 1.19 + 5.5 × 1.07 = 23.8 + 5.885 = 29.685. The
// two tax rates differ, so one rate applied to the whole sum would not give this result.
const QByteArray twoLines = R"([{"name":"a","quantity":2,"unitName":"Stk","unitPriceNet":10,"taxRate":19},
                               {"name":"b","quantity":1,"unitName":"t","unitPriceNet":5.5,"taxRate":7}])";

// The single line adds up to 4.2 × 25 = 105 net while total_net says 200, so a test that reads 200
// knows that the stored total was used and not the line.
QJsonObject receipt()
{
    return object(R"({"client_id":"c1","created_at":"2024-05-03T09:15:00.000Z","total_net":200,
        "total_gross":238,"net_weight":4.2,
        "line_items":[{"name":"Bauschutt","quantity":4.2,"unitName":"t","unitPriceNet":25,"taxRate":19}]})");
}
} // namespace

TEST(OfferModel, StoredLinesInEveryFormTheFieldMayHold)
{
    const struct {
        QByteArray value;
        qsizetype lines;
    } readable[] = {
        {"[]", 0}, {"null", 0}, {"\"\"", 0}, {"{\"a\":1}", 0}, {"5", 0}, {twoLines, 2},
    };
    // The value is spliced in as raw JSON. An object or a number held directly in the field reads
    // as no lines, unlike an object kept as text, which throws further down.
    for (const auto &c : readable)
        EXPECT_EQ(offerFrom("{\"line_items_json\":" + c.value + "}").lineItems.size(), c.lines)
            << c.value.constData();
    // a JSON array kept as text
    const QString asText =
        QString::fromUtf8(QJsonDocument(QJsonDocument::fromJson(twoLines).array()).toJson());
    const auto fromText =
        OfferModel::fromRecord(pb::RecordModel(QJsonObject{{u"line_items_json"_s, asText}}));
    // Stops the test here on a wrong count, because at(1) must not be called on a shorter list.
    ASSERT_EQ(fromText.lineItems.size(), 2);
    EXPECT_EQ(fromText.lineItems.at(1).name, u"b"_s);
    EXPECT_TRUE(offerFrom("{}").lineItems.isEmpty());

    // Non-empty text in the field has to hold an array of complete lines. An object, plain words,
    // a number as element, or a line with its quantity as text and no tax rate makes the whole
    // read throw.
    for (const QString &bad :
         {u"{\"a\":1}"_s, u"kein json"_s, u"[1]"_s,
          u"[{\"name\":\"a\",\"quantity\":\"2\",\"unitName\":\"x\",\"unitPriceNet\":1}]"_s})
        EXPECT_ANY_THROW(OfferModel::fromRecord(pb::RecordModel(QJsonObject{{u"line_items_json"_s, bad}})))
            << bad.toStdString();
    // A real array follows the same rule: an element that is no object throws and is not skipped.
    EXPECT_ANY_THROW(offerFrom(R"({"line_items_json":[1]})"));
}

TEST(OfferModel, ZeroCountsReadAsAbsentTotalsAsStored)
{
    // A zero counts as absent for the two counters but as a real value for the totals. The unknown
    // document type and status and the empty source type fall back to quotation, draft and manual
    // instead of throwing.
    const auto offer = offerFrom(R"({"total_net":0,"total_gross":-3,"abschlag_number":0,"lexware_version":0,
        "title":"","document_type":"nonsense","status":"gone","source_type":"","voucher_date":"2024-05-03 00:00:00.000Z"})");
    EXPECT_EQ(offer.totalNet, 0.0);
    EXPECT_EQ(offer.totalGross, -3.0);
    // A total stored as text is not converted to a number; it reads as absent.
    EXPECT_FALSE(offerFrom(R"({"total_net":"12"})").totalNet.has_value());
    EXPECT_FALSE(offer.abschlagNumber.has_value());
    EXPECT_FALSE(offer.lexwareVersion.has_value());
    EXPECT_FALSE(offer.title.has_value());
    EXPECT_EQ(offer.documentType, DocumentType::quotation);
    EXPECT_EQ(offer.status, OfferStatus::draft);
    EXPECT_EQ(offer.sourceType, OfferSourceType::manual);

    const QJsonObject json = offer.toJson();
    EXPECT_EQ(json.value(u"total_net"_s), QJsonValue(0));
    EXPECT_EQ(json.value(u"total_gross"_s), QJsonValue(-3));
    // Absent values are written as JSON null, so their keys stay in the object.
    EXPECT_TRUE(json.value(u"abschlag_number"_s).isNull());
    EXPECT_TRUE(json.value(u"lexware_version"_s).isNull());
    EXPECT_TRUE(json.value(u"title"_s).isNull());
    EXPECT_EQ(json.value(u"voucher_date"_s), u"2024-05-03"_s);
    EXPECT_TRUE(json.value(u"line_items_json"_s).isArray());
    // Unlike the null fields above, this key is left out altogether when the offer has no receipt.
    EXPECT_FALSE(json.contains(u"weighing_checkout"_s));
    // A key added to or dropped from toJson() changes this count.
    EXPECT_EQ(json.size(), 20);
}

TEST(OfferModel, CalculatedTotalsFollowTheMarks)
{
    // An empty offer_document does not mark the offer as a builder document, so the stored 999 is
    // ignored and the lines are summed.
    const auto plain = offerFrom(
        R"({"total_net":999,"total_gross":999,"offer_document":{},"line_items_json":)" + twoLines + "}");
    EXPECT_FALSE(plain.hasOfferDocument);
    EXPECT_DOUBLE_EQ(plain.calculatedTotalNet(), 25.5);
    EXPECT_DOUBLE_EQ(plain.calculatedTotalGross(), 23.8 + 5.5 * 1.07);

    // With content in offer_document the stored totals win: 100 and 119, although the same lines
    // would give 25.5 and 29.685.
    const auto builder = offerFrom(R"({"total_net":100,"total_gross":119,"offer_document":{"blocks":[]},
        "line_items_json":)" + twoLines +
                                   "}");
    EXPECT_TRUE(builder.hasOfferDocument);
    EXPECT_EQ(builder.calculatedTotalNet(), 100);
    EXPECT_EQ(builder.calculatedTotalGross(), 119);

    const auto weighing = offerFrom(R"({"total_net":200,"total_gross":238,"weighing_checkout":{"k":1},
        "line_items_json":)" + twoLines +
                                    "}");
    EXPECT_EQ(weighing.calculatedTotalNet(), 200);
    EXPECT_EQ(weighing.calculatedTotalGross(), 238);
    EXPECT_EQ(weighing.toJson().value(u"weighing_checkout"_s), (QJsonObject{{u"k"_s, 1}}));

    // a builder document's stored 0 or negative total is its total, not the lines' sum
    EXPECT_EQ(offerFrom(R"({"total_net":0,"offer_document":{"a":1},"line_items_json":)" + twoLines + "}")
                  .calculatedTotalNet(),
              0.0);
    EXPECT_EQ(offerFrom(R"({"total_gross":-50,"offer_document":{"a":1},"line_items_json":)" + twoLines + "}")
                  .calculatedTotalGross(),
              -50.0);
    EXPECT_EQ(offerFrom("{}").calculatedTotalGross(), 0.0);
    // Only a JSON object is taken as a receipt; text in the field reads as none.
    EXPECT_FALSE(offerFrom(R"({"weighing_checkout":"text"})").weighingCheckout.has_value());
}

TEST(OfferModel, ExpandedClientAndSiteAreRead)
{
    // The client is expanded as an object, the construction site as a list with one object; both
    // forms must be read.
    const auto offer = offerFrom(R"({"client":"c1","construction_site":"s1",
        "expand":{"client":{"id":"c1","name":"Erika"},"construction_site":[{"id":"s1","nickname":"Halle"}]}})");
    ASSERT_TRUE(offer.expandedClient.has_value());
    EXPECT_EQ(offer.expandedClient->name, u"Erika"_s);
    ASSERT_TRUE(offer.expandedConstructionSite.has_value());
    EXPECT_EQ(offer.expandedConstructionSite->nickname, u"Halle"_s);
    EXPECT_FALSE(offerFrom(R"({"client":"c1"})").expandedClient.has_value());
}

TEST(OfferModel, WeighingReceiptBecomesAFrozenDeliveryNote)
{
    const QJsonObject map = receipt();
    const auto offer = OfferModel::fromWeighingReceipt(map, u"w123"_s);
    EXPECT_EQ(offer.id, u"w123"_s);
    EXPECT_EQ(offer.client, u"c1"_s);
    EXPECT_EQ(offer.documentType, DocumentType::deliveryNote);
    EXPECT_EQ(offer.sourceType, OfferSourceType::weighing);
    EXPECT_EQ(offer.status, OfferStatus::draft);
    EXPECT_FALSE(offer.sourceId.has_value());
    // The receipt's one created_at fills the voucher date as well as both record times.
    const QDateTime moment(QDate(2024, 5, 3), QTime(9, 15), Qt::UTC);
    EXPECT_EQ(offer.voucherDate, moment);
    EXPECT_EQ(offer.created, moment);
    EXPECT_EQ(offer.updated, moment);
    // The whole receipt is kept unchanged, beside the fields taken from it.
    EXPECT_EQ(offer.weighingCheckout, map);
    ASSERT_EQ(offer.lineItems.size(), 1);
    EXPECT_EQ(offer.calculatedTotalNet(), 200);
    EXPECT_EQ(offer.calculatedTotalGross(), 238);

    QJsonObject zero = map;
    zero.insert(u"total_net"_s, 0);
    // A null client_id is accepted and gives an empty client, whereas a number there is refused.
    zero.insert(u"client_id"_s, QJsonValue::Null);
    const auto zeroOffer = OfferModel::fromWeighingReceipt(zero, u"w1"_s);
    EXPECT_EQ(zeroOffer.totalNet, 0.0); // kept, not absent
    EXPECT_EQ(zeroOffer.client, u""_s);
}

TEST(OfferModel, BrokenReceiptsAreRefused)
{
    // Each case spoils one key of a valid receipt. A missing key or a wrong JSON type is a
    // JsonTypeError; formatError marks the case where the type is right, a string, but its text is
    // not in a date form that can be read.
    const struct {
        const char *key;
        QJsonValue value;
        bool formatError;
    } cases[] = {
        {"client_id", 5, false},
        {"created_at", QJsonValue::Undefined, false},
        {"created_at", 20240503, false},
        {"created_at", u"03.05.2024"_s, true},
        {"total_net", u"200"_s, false},
        {"total_gross", QJsonValue::Undefined, false},
        {"line_items", QJsonObject{}, false},
        {"line_items", QJsonArray{1}, false},
    };
    for (const auto &c : cases) {
        QJsonObject map = receipt();
        // Undefined marks a key to take out, so missing keys run through the same table as wrong
        // values.
        if (c.value.isUndefined())
            map.remove(QString::fromLatin1(c.key));
        else
            map.insert(QString::fromLatin1(c.key), c.value);
        if (c.formatError)
            EXPECT_THROW(OfferModel::fromWeighingReceipt(map, u"w"_s), FormatError) << c.key;
        else
            EXPECT_THROW(OfferModel::fromWeighingReceipt(map, u"w"_s), JsonTypeError) << c.key;
    }
}
