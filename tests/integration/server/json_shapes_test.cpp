// A json field the program reads is stored only in a shape the program's own reader can read, for
// every writer, the server's administrator (the admin interface) included: one record of the wrong
// shape would break a list or a page for everyone. Each value is also given to the program's
// reader, so that the server and the reader keep to the same rules.
#include "server_api.h"

#include "core/pocketbase/record_model.h"
#include "features/offer_builder/data/models/builder_offer_model.h"
#include "features/offer_builder/data/models/offer_template_model.h"
#include "features/offer_builder/domain/offer_document.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/services/weighing_receipt.h"
#include "support/signed_in_client.h"
#include "support/weighing_receipt_fixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::count;
using servertest::dump;
using servertest::idOf;
using servertest::messageOf;
using servertest::records;
using testsupport::SignedInClient;
using testsupport::TestServer;

class JsonShapes : public servertest::ServerTest
{
};

namespace
{

// The program's reading of a record, as the list, page or step that reads the field does it;
// throws where the program fails.
using Reader = std::function<void(const pb::RecordModel &)>;

void readOffer(const pb::RecordModel &record)
{
    OfferModel::fromRecord(record);
}

// the offer detail prints a weighing receipt from its checkout
void printCheckout(const pb::RecordModel &record)
{
    const OfferModel offer = OfferModel::fromRecord(record);
    if (offer.weighingCheckout)
        WeighingReceipt::build(offer);
}

void openInBuilder(const pb::RecordModel &record)
{
    const BuilderOfferModel offer = BuilderOfferModel::fromRecord(record);
    if (offer.document)
        OfferDocument::fromJson(*offer.document);
}

// as the builder inserts a template
void insertTemplate(const pb::RecordModel &record)
{
    const OfferTemplateModel stored = OfferTemplateModel::fromRecord(record);
    if (!stored.document)
        throw FormatError(u"Unbekannte Angebotsversion"_s);
    OfferDocument::fromJson(*stored.document);
}

// as the builder reads an offer's costings
void readCostings(const pb::RecordModel &record)
{
    const QJsonObject costings = record.getObject(u"data"_s);
    for (auto it = costings.begin(); it != costings.end(); ++it) {
        if (!it.value().isObject())
            throw JsonTypeError(it.key(), u"object"_s, it.value());
        OfferCost::fromJson(it.value().toObject());
    }
}

// the weighing station resumes a weighing with a receipt and prints it
void resumeWeighing(const pb::RecordModel &record)
{
    const WeighingRecordModel weighing = WeighingRecordModel::fromRecord(record);
    if (weighing.receiptSnapshot)
        WeighingReceipt::build(OfferModel::fromWeighingReceipt(*weighing.receiptSnapshot, weighing.id));
}

bool readable(const Reader &read, const QJsonObject &record)
{
    try {
        read(pb::RecordModel(record));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QJsonObject line(const QJsonObject &changes = {}, const QStringList &without = {})
{
    QJsonObject l{{u"name"_s, u"Kies"_s},   {u"description"_s, QJsonValue::Null},
                  {u"quantity"_s, 2},       {u"unitName"_s, u"t"_s},
                  {u"unitPriceNet"_s, 8.5}, {u"taxRate"_s, 19}};
    for (const auto &key : without)
        l.remove(key);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

QJsonObject receipt(const QJsonObject &changes = {}, const QStringList &without = {})
{
    QJsonObject r = testsupport::receiptMap();
    for (const auto &key : without)
        r.remove(key);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

QJsonObject weighed(const QJsonObject &changes)
{
    QJsonObject r = testsupport::weighedRecord();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

QJsonObject document(const QJsonValue &rows)
{
    return {{u"version"_s, 1}, {u"rows"_s, rows}};
}

// Where a field lives: its collection, the rest of a new record's body (with `marker` in the
// field that `markedBy` names) and the program's reader of it.
struct Field {
    QString collection;
    QString field;
    QString markedBy;
    std::function<QJsonObject(TestServer &)> body;
    Reader read;
};

} // namespace

TEST_F(JsonShapes, AValueTheProgramCannotReadIsRefusedForEveryWriterAndOneItCanReadIsStored)
{
    auto &server = TestServer::shared();
    const auto plain = [](TestServer &) { return QJsonObject{}; };
    const Field lines{u"offers"_s, u"line_items_json"_s, u"title"_s, plain, readOffer};
    const Field checkout{u"offers"_s, u"weighing_checkout"_s, u"title"_s, plain, printCheckout};
    const Field offerDocument{u"offers"_s, u"offer_document"_s, u"title"_s, plain, openInBuilder};
    const Field templateDocument{u"offer_templates"_s, u"document"_s, u"name"_s, plain, insertTemplate};
    const Field costings{u"offer_costings"_s, u"data"_s, u"offer"_s,
                         [](TestServer &s) {
                             return QJsonObject{{u"offer"_s, idOf(s.createRecord(u"offers"_s, {}))}};
                         },
                         readCostings};
    // the record API writes no snapshot of a weighing, not even as administrator: only the value's
    // own refusal is judged there
    const auto weighIn = [](TestServer &) {
        return QJsonObject{{u"number_plate"_s, u"L-JS 1"_s}, {u"weight_in"_s, 20}};
    };
    const Field price{u"weighing_records"_s, u"price_snapshot"_s, u"notes"_s, weighIn,
                      [](const pb::RecordModel &r) { WeighingRecordModel::fromRecord(r); }};
    const Field receiptSnapshot{u"weighing_records"_s, u"receipt_snapshot"_s, u"notes"_s, weighIn,
                                resumeWeighing};

    struct Case {
        const char *what;
        const Field &field;
        QJsonValue value;
        bool readable;
    };
    const QList<Case> cases{
        // an offer's lines
        {"a whole line", lines, QJsonArray{line()}, true},
        {"an older line: whole numbers, no description, no rate", lines,
         QJsonArray{line({{u"quantity"_s, 2}, {u"unitPriceNet"_s, 10}}, {u"description"_s, u"taxRate"_s})},
         true},
        {"a line with a key the program does not know", lines, QJsonArray{line({{u"unit"_s, u"t"_s}})}, true},
        {"no lines", lines, QJsonArray{}, true},
        {"a line with unit in place of unitName", lines,
         QJsonArray{line(), line({{u"unit"_s, u"t"_s}}, {u"unitName"_s})}, false},
        {"a line without a name", lines, QJsonArray{line({}, {u"name"_s})}, false},
        {"a quantity as text", lines, QJsonArray{line({{u"quantity"_s, u"2"_s}})}, false},
        {"a price missing", lines, QJsonArray{line({}, {u"unitPriceNet"_s})}, false},
        {"a description as a number", lines, QJsonArray{line({{u"description"_s, 5}})}, false},
        {"a rate as text", lines, QJsonArray{line({{u"taxRate"_s, u"19"_s}})}, false},
        {"a line that is no object", lines, QJsonArray{5}, false},
        {"a text that is no JSON", lines, u"Kies, 2 t"_s, false},

        // an offer made from weighings, and its printed receipt
        {"a whole checkout", checkout, receipt(), true},
        {"a checkout without its time", checkout, receipt({}, {u"created_at"_s}), false},
        {"a checkout whose time is no time", checkout, receipt({{u"created_at"_s, u"gestern"_s}}), false},
        {"a checkout without its weighings", checkout, receipt({}, {u"records"_s}), false},
        {"a checkout whose weight is text", checkout,
         receipt({{u"records"_s, QJsonArray{weighed({{u"weight_out"_s, u"14,2"_s}})}}}), false},
        {"a cash checkout without the cash given", checkout,
         receipt({{u"payment_method"_s, u"cash"_s}, {u"change"_s, 0}}), false},

        // the offer builder's documents
        {"a document with a row", offerDocument,
         document(QJsonArray{QJsonObject{{u"text"_s, u"Aushub"_s}, {u"quantity"_s, 2}, {u"price"_s, 10}}}),
         true},
        {"an empty object (no document)", offerDocument, QJsonObject{}, true},
        {"a document of another version", offerDocument,
         QJsonObject{{u"version"_s, 2}, {u"rows"_s, QJsonArray{}}}, false},
        {"a row text as a number", offerDocument, document(QJsonArray{QJsonObject{{u"text"_s, 5}}}), false},
        {"rows that are no list", offerDocument, document(QJsonObject{}), false},
        {"a measurement without its width", offerDocument,
         document(QJsonArray{QJsonObject{{u"measurements"_s, QJsonArray{QJsonObject{{u"length"_s, 2}}}}}}),
         false},
        {"a template's document", templateDocument, document(QJsonArray{}), true},
        {"a template without a document", templateDocument, QJsonValue::Null, false},
        {"a template row that is no object", templateDocument, document(QJsonArray{u"Aushub"_s}), false},
        {"costings of a row", costings,
         QJsonObject{{u"r1"_s, QJsonObject{{u"unitCost"_s, 5}, {u"markup"_s, QJsonValue::Null}}}}, true},
        {"a cost as text", costings, QJsonObject{{u"r1"_s, QJsonObject{{u"unitCost"_s, u"5"_s}}}}, false},
        {"a row's costing that is no object", costings, QJsonObject{{u"r1"_s, 5}}, false},

        // a weighing's price and receipt
        {"an older snapshot without quantity", price, QJsonObject{{u"name"_s, u"Kies"_s}}, true},
        {"a price line whose price is text", price, line({{u"unitPriceNet"_s, u"8,50"_s}}), false},
        {"a price line without its unit", price, line({}, {u"unitName"_s}), false},
        {"a receipt that is no object (none)", receiptSnapshot, u"WS-1"_s, true},
        {"a whole receipt", receiptSnapshot, receipt(), true},
        {"an empty receipt", receiptSnapshot, QJsonObject{}, false},
        {"a receipt whose total is text", receiptSnapshot, receipt({{u"total_gross"_s, u"184,88"_s}}), false},
        {"a receipt line without its unit", receiptSnapshot,
         receipt({{u"line_items"_s, QJsonArray{line({}, {u"unitName"_s})}}}), false},
        {"a receipt weighing by quantity without it", receiptSnapshot,
         receipt({{u"records"_s, QJsonArray{weighed({{u"measurement_mode"_s, u"quantity"_s}})}}}), false},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Field &f = c.field;
        // the program's reader judges the value as the record would hold it
        ASSERT_EQ(readable(f.read, {{u"id"_s, u"recjsonshape001"_s}, {f.field, c.value}}), c.readable);

        const QString marker = testsupport::unique(u"Form "_s);
        QJsonObject body = f.body(server);
        body.insert(f.field, c.value);
        if (f.markedBy != u"offer"_s)
            body.insert(f.markedBy, marker);
        const QString filter = u"%1 = '%2'"_s.arg(
            f.markedBy, f.markedBy == u"offer"_s ? body.value(u"offer"_s).toString() : marker);
        const auto answer = server.admin("POST", records(f.collection), body);
        const QJsonObject refusal = answer.object().value(u"data"_s).toObject().value(f.field).toObject();
        if (!c.readable) {
            EXPECT_EQ(answer.status, 400) << dump(answer);
            EXPECT_EQ(refusal.value(u"code"_s).toString(), u"validation_json_shape"_s) << dump(answer);
            EXPECT_TRUE(messageOf(answer).startsWith(u"„%1“ kann so nicht gelesen werden: "_s.arg(f.field)))
                << dump(answer);
            EXPECT_EQ(count(server, f.collection, filter), 0);
        } else if (f.collection == u"weighing_records"_s) {
            EXPECT_NE(refusal.value(u"code"_s).toString(), u"validation_json_shape"_s) << dump(answer);
        } else {
            ASSERT_EQ(answer.status, 200) << dump(answer);
            // as stored, the program reads it
            EXPECT_TRUE(readable(f.read, server.getRecord(f.collection, idOf(answer.object()))));
        }
    }
}

// The case that broke the offer list: a line with "unit" in place of "unitName", sent by a user
// through the record API and the batch, and by the administrator as a change of a stored offer.
TEST_F(JsonShapes, TheOfferListStaysReadableWhoeverWritesALineOfTheWrongShape)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const QJsonArray wrong{line({{u"unit"_s, u"t"_s}}, {u"unitName"_s})};
    const QString message =
        u"„line_items_json“ kann so nicht gelesen werden: Position 1: „unitName“ fehlt."_s;
    const QString marker = testsupport::unique(u"Einheit "_s);
    const QJsonObject created{{u"title"_s, marker}, {u"line_items_json"_s, wrong}};

    const auto direct = call(server, "POST", records(u"offers"_s), created, office.token);
    EXPECT_EQ(direct.status, 400);
    EXPECT_EQ(messageOf(direct), message);
    const auto batched =
        batch(server, office.token, {batchRequest(u"POST"_s, records(u"offers"_s), created)});
    EXPECT_EQ(batched.status, 400) << dump(batched);
    EXPECT_TRUE(QString::fromUtf8(batched.body).contains(message)) << dump(batched);

    const QString id = idOf(
        server.createRecord(u"offers"_s, {{u"title"_s, marker}, {u"line_items_json"_s, QJsonArray{line()}}}));
    const auto changed = server.admin("PATCH", records(u"offers"_s, id), {{u"line_items_json"_s, wrong}});
    EXPECT_EQ(changed.status, 400);
    EXPECT_EQ(messageOf(changed), message);
    EXPECT_EQ(count(server, u"offers"_s, u"title = '%1'"_s.arg(marker)), 1);

    // the list as the office reads it
    SignedInClient client(u"dispatcher"_s, server);
    OfferRepository repository(*client);
    const auto offers = testsupport::await(repository.getAll());
    EXPECT_TRUE(std::any_of(offers.begin(), offers.end(), [&](const OfferModel &o) {
        return o.id == id && o.lineItems.size() == 1 && o.lineItems.first().unitName == u"t"_s;
    }));
}

// What was stored before the check is judged only when a write changes it: the offer stays
// editable, its lines can be mended, and an empty checkout stays a receipt that is not deleted.
TEST_F(JsonShapes, ARecordStoredBeforeTheCheckIsJudgedOnlyWhereAWriteChangesIt)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QString id = idOf(server.createRecord(u"offers"_s, {{u"title"_s, u"Alt"_s}}));
    servertest::forceColumns(
        server, id, uR"(line_items_json = '[{"name":"Kies","quantity":2,"unit":"t","unitPriceNet":8.5}]')"_s);
    EXPECT_FALSE(readable(readOffer, server.getRecord(u"offers"_s, id)));

    const auto renamed = server.admin("PATCH", records(u"offers"_s, id), {{u"title"_s, u"Umbenannt"_s}});
    EXPECT_EQ(renamed.status, 200) << dump(renamed);
    const auto mended =
        server.admin("PATCH", records(u"offers"_s, id), {{u"line_items_json"_s, QJsonArray{line()}}});
    EXPECT_EQ(mended.status, 200) << dump(mended);
    EXPECT_TRUE(readable(readOffer, server.getRecord(u"offers"_s, id)));

    const QString receipt = idOf(server.createRecord(u"offers"_s, {{u"title"_s, u"Wiegeschein"_s}}));
    servertest::forceColumns(server, receipt, u"weighing_checkout = '{}'"_s);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    EXPECT_EQ(call(server, "DELETE", records(u"offers"_s, receipt), {}, office.token).status, 400);
}
