// The builder's record models and bodies on the wire, and the recovery copy's stored text, which
// copies written by earlier runs of the program must still match.
#include "features/offer_builder/data/models/builder_offer_model.h"
#include "features/offer_builder/data/models/offer_block_model.h"
#include "features/offer_builder/data/models/offer_draft.h"
#include "features/offer_builder/data/models/offer_template_model.h"
#include "features/shared/data/models/offer_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Text that does not parse, or that is not an object, gives an empty object without any error, so
// a broken literal in a test behaves like "{}".
QJsonObject jsonOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

pb::RecordModel recordOf(const QByteArray &text)
{
    return pb::RecordModel(jsonOf(text));
}

// QJsonObject keeps its keys sorted, so the expected texts in this file have to list them
// alphabetically, whatever order they were inserted in.
QByteArray textOf(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

// Follows one draft through the stored text and back, then through the save body and back, so that
// neither form can gain or lose a value unnoticed by the other.
TEST(OfferRecoveryCopy, IsTheSaveBodyWithItsFlagInTheStoredForm)
{
    OfferRecoveryCopy copy;
    copy.draft.id = u"abc123def456789"_s;
    copy.draft.expectedRevision = 3;
    copy.draft.header.client = u"c1"_s;
    copy.draft.header.title = u"Angebot"_s;
    copy.draft.header.voucherDate = u"2025-03-01"_s;
    copy.draft.document = jsonOf(R"({"version":1,"rows":[]})");
    // Unit cost comes before markup here and after it in the stored text, since the order of
    // insertion is lost in the JSON object.
    copy.draft.costings = jsonOf(R"({"r1":{"unitCost":4.5,"markup":0}})");
    copy.dirty = true;

    // Compared character by character: sorted keys, no blanks, and a header holding just the three
    // values that were set. The unset header values must not appear as null or as empty text.
    const QString stored =
        uR"({"costings":{"r1":{"markup":0,"unitCost":4.5}},"dirty":true,"document":{"rows":[],"version":1},)"
        uR"("expectedRevision":3,"header":{"client":"c1","title":"Angebot","voucher_date":"2025-03-01"},)"
        uR"("id":"abc123def456789"})"_s;
    EXPECT_EQ(copy.text(), stored);
    // Equality also requires the header values missing from the text to come back as absent, not
    // as empty.
    EXPECT_EQ(OfferRecoveryCopy::fromText(stored), copy);
    // the save route gets the same body without the flag
    QJsonObject withoutFlag = jsonOf(stored.toUtf8());
    // Removing the flag from the stored text gives the expected save body, so the two are compared
    // with each other and not with a second literal.
    withoutFlag.remove(u"dirty"_s);
    EXPECT_EQ(offerDraftBody(copy.draft), withoutFlag);
    EXPECT_EQ(readOfferDraft(withoutFlag), copy.draft);
}

// Reading never throws for these texts. What cannot be used falls back to its default, while
// usable values beside it are still taken.
TEST(OfferRecoveryCopy, ReadsWhateverTheStoreHolds)
{
    OfferHeaderValues numberedTitle;
    numberedTitle.title = u"5"_s;
    OfferHeaderValues blankClient;
    // A QString() assigned to the optional makes the value present and empty, which is not the
    // same as leaving the client unset.
    blankClient.client = QString();
    // Only the JSON value true sets the flag; the text "true" and the number 1 do not, though the
    // id next to the text is still read. A header that is a text and a document that is a list
    // read as empty and leave the flag alone. An unknown header key is dropped.
    const struct {
        const char *text;
        bool dirty;
        QString id;
        OfferHeaderValues header;
        QJsonObject document;
    } cases[] = {
        {"", false, {}, {}, {}},
        {"kein JSON", false, {}, {}, {}},
        {"[1,2]", false, {}, {}, {}},
        {R"({"dirty":true})", true, {}, {}, {}},
        {R"({"dirty":"true","id":"abc"})", false, u"abc"_s, {}, {}},
        {R"({"dirty":1})", false, {}, {}, {}},
        // a value of another type reads as its text; null as a present empty text
        {R"({"dirty":true,"header":{"title":5}})", true, {}, numberedTitle, {}},
        {R"({"dirty":true,"header":{"client":null,"unknown":"x"}})", true, {}, blankClient, {}},
        {R"({"dirty":true,"header":"kaputt","document":[1]})", true, {}, {}, {}},
        {R"({"dirty":true,"document":{"version":1}})", true, {}, {}, jsonOf(R"({"version":1})")},
    };
    for (const auto &c : cases) {
        const OfferRecoveryCopy copy = OfferRecoveryCopy::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(copy.dirty, c.dirty) << c.text;
        EXPECT_EQ(copy.draft.id, c.id) << c.text;
        EXPECT_EQ(copy.draft.header, c.header) << c.text;
        EXPECT_EQ(copy.draft.document, c.document) << c.text;
    }
}

// Each header value has three states that must stay apart: absent is not sent, present and empty
// is sent as "", and filled is sent as its text.
TEST(OfferHeaderValues, OnlyPresentValuesAreSentSoTheRecordKeepsTheOthers)
{
    OfferHeaderValues empty;
    OfferHeaderValues fresh;
    fresh.title = u"Angebot"_s;
    fresh.voucherDate = u"2025-03-01"_s;
    fresh.reviewState = offer_review::draft;
    OfferHeaderValues cleared;
    cleared.constructionSite = QString();
    OfferHeaderValues all;
    // Goes through pointers to members so that each of the ten values is set the same way. A
    // header value added later has to be entered here and in the last expected body to be covered.
    for (OfferHeaderField field :
         {&OfferHeaderValues::client, &OfferHeaderValues::constructionSite, &OfferHeaderValues::title,
          &OfferHeaderValues::introduction, &OfferHeaderValues::remark, &OfferHeaderValues::notes,
          &OfferHeaderValues::voucherDate, &OfferHeaderValues::assignedTo, &OfferHeaderValues::revisionOf,
          &OfferHeaderValues::reviewState})
        all.*field = u"x"_s;
    const struct {
        const char *name;
        OfferHeaderValues header;
        QByteArray body;
    } cases[] = {
        {"nothing", empty, "{}"},
        {"a new draft", fresh, R"({"review_state":"draft","title":"Angebot","voucher_date":"2025-03-01"})"},
        {"an emptied value", cleared, R"({"construction_site":""})"},
        {"every value", all,
         R"({"assigned_to":"x","client":"x","construction_site":"x","introduction":"x","notes":"x",)"
         R"("remark":"x","review_state":"x","revision_of":"x","title":"x","voucher_date":"x"})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(textOf(offerHeaderBody(c.header)), c.body) << c.name;
        // Wrapped under the header key because readOfferDraft expects a whole draft. Reading back
        // must restore which values were absent, not just the texts.
        EXPECT_EQ(readOfferDraft(QJsonObject{{u"header"_s, offerHeaderBody(c.header)}}).header, c.header)
            << c.name;
    }
}

// Reads one full record first, then small ones that each isolate a rule about the document or the
// state of issuing.
TEST(BuilderOfferModel, ReadsTheHeaderItEditsAndTheStateOfIssuing)
{
    const auto offer = BuilderOfferModel::fromRecord(
        recordOf(R"({"id":"o1","collectionId":"pbc_1","document_type":"quotation","edit_revision":4,)"
                 R"("client":"c1","voucher_date":"2024-05-06 00:00:00.000Z","title":"Angebot Abbruch",)"
                 R"("offer_document":{"version":1,"rows":[]},"finalization_state":"uncertain"})"));
    EXPECT_TRUE(offer.isQuotation);
    EXPECT_EQ(offer.editRevision, 4);
    // The time of day is cut off, leaving the date as it is written in the record.
    EXPECT_EQ(offer.header.voucherDate, u"2024-05-06"_s);
    EXPECT_EQ(offer.header.client, u"c1"_s);
    // The record has no remark, yet the value must be present and empty; nullopt would not compare
    // equal to QString(). This differs from a draft, where a missing key stays absent.
    EXPECT_EQ(offer.header.remark, QString()) << "every header value is present";
    EXPECT_EQ(offer.document, jsonOf(R"({"version":1,"rows":[]})"));
    // An uncertain outcome does not count as issued, but it already blocks editing and is still
    // waiting to be settled.
    EXPECT_FALSE(offer.issued());
    EXPECT_TRUE(offer.closedForEdits());
    EXPECT_TRUE(offer.unsettled());

    // Closed is wider than issued: the creating state and a lone invoice_ninja_id both close the
    // offer without making it issued, and only the first of them is unsettled. An empty object is
    // no document, and neither is a text that contains JSON.
    const struct {
        const char *record;
        bool quotation, issued, closed, unsettled, document;
    } cases[] = {
        {R"({})", false, false, false, false, false},
        {R"({"document_type":"invoice"})", false, false, false, false, false},
        {R"({"document_type":"quotation","offer_document":{}})", true, false, false, false, false},
        {R"({"offer_document":"{\"version\":1}"})", false, false, false, false, false},
        {R"({"finalization_state":"creating"})", false, false, true, true, false},
        {R"({"finalization_state":"issued","issued_pdf":"a.pdf"})", false, true, true, false, false},
        {R"({"invoice_ninja_id":"n1"})", false, false, true, false, false},
    };
    for (const auto &c : cases) {
        const auto read = BuilderOfferModel::fromRecord(recordOf(c.record));
        EXPECT_EQ(read.isQuotation, c.quotation) << c.record;
        EXPECT_EQ(read.issued(), c.issued) << c.record;
        EXPECT_EQ(read.closedForEdits(), c.closed) << c.record;
        EXPECT_EQ(read.unsettled(), c.unsettled) << c.record;
        EXPECT_EQ(read.document.has_value(), c.document) << c.record;
    }
}

TEST(BuilderOfferModel, AnOldLineListIsReadOnlyWhenAskedFor)
{
    // a broken list does not stop a record that has a document
    const auto broken = BuilderOfferModel::fromRecord(recordOf(
        R"({"document_type":"quotation","offer_document":{"version":1,"rows":[]},"line_items_json":"[kaputt"})"));
    EXPECT_TRUE(broken.document.has_value());
    // The broken list is parsed when legacyLines is called and not in fromRecord, so the error
    // reaches only callers that want the old lines.
    EXPECT_THROW(broken.legacyLines(), FormatError);

    // Here the list is a JSON array, not a text, with a null description and no tax rate. None of
    // this may stop the line from being read.
    const auto old = BuilderOfferModel::fromRecord(recordOf(
        R"({"line_items_json":[{"name":"Container","description":null,"quantity":2,"unitName":"Stk","unitPriceNet":80}]})"));
    ASSERT_EQ(old.legacyLines().size(), 1);
    EXPECT_EQ(old.legacyLines().first().name, u"Container"_s);
}

// Each body is read back as a record, so the checks cover the keys written as well as the values,
// without naming the keys.
TEST(OfferBlockModel, TheReleaseWritesTheTypedValuesAndMarksTheBlockReviewed)
{
    // A price of 0 is ambiguous by itself, which is why hasPrice is written with it: a position
    // without a price gives 0 and false, a typed 0 gives 0 and true. A text needs no price and so
    // gives true. A missing tax rate becomes 19, but a typed 0 stays 0.
    const struct {
        const char *name;
        QString kind;
        std::optional<double> price, tax;
        double writtenPrice;
        bool hasPrice;
        double writtenTax;
    } cases[] = {
        {"a priced position", offer_block_kind::position, 12.5, 7, 12.5, true, 7},
        {"a position without a price", offer_block_kind::position, std::nullopt, 19, 0, false, 19},
        {"a text counts as priced", offer_block_kind::text, std::nullopt, std::nullopt, 0, true, 19},
        {"a free price 0", offer_block_kind::position, 0, 0, 0, true, 0},
    };
    for (const auto &c : cases) {
        // Text, category and unit carry outer blanks, which the release has to trim.
        const OfferBlockValues values{c.kind, u"  Text  "_s, u" Kategorie "_s, u" Stk "_s, c.price, c.tax};
        QJsonObject body = offerBlockReleaseBody(values);
        // The id is added by hand so that the body can be read like a stored record.
        body.insert(u"id"_s, u"b1"_s);
        const auto written = OfferBlockModel::fromRecord(pb::RecordModel(body));
        EXPECT_EQ(written.kind, c.kind) << c.name;
        EXPECT_EQ(written.text, u"Text"_s) << c.name;
        EXPECT_EQ(written.category, u"Kategorie"_s) << c.name;
        EXPECT_EQ(written.unit, u"Stk"_s) << c.name;
        EXPECT_EQ(written.price, c.writtenPrice) << c.name;
        EXPECT_EQ(written.hasPrice, c.hasPrice) << c.name;
        EXPECT_EQ(written.taxRate, c.writtenTax) << c.name;
        EXPECT_TRUE(written.reviewed && written.active) << c.name;
        EXPECT_EQ(written.reviewNotes, QString()) << c.name;
    }
    // a release leaves what only an import writes to the record
    const QJsonObject release = offerBlockReleaseBody({});
    for (const QString &kept : {u"import_source"_s, u"sort_order"_s, u"description"_s})
        EXPECT_FALSE(release.contains(kept)) << kept.toStdString();
    // Just the one key is sent; other fields of the block are not part of the request.
    EXPECT_EQ(textOf(offerBlockDeactivationBody()), R"({"active":false})");
}

// Guards against a field that toJson writes under one key and fromRecord reads under another, or
// that one of them leaves out.
TEST(OfferCatalogueModels, WhatToJsonWritesReadsBackAsTheSameRecord)
{
    OfferBlockModel block;
    block.id = u"b1"_s;
    block.kind = offer_block_kind::text;
    block.text = u"Zufahrt muss frei sein."_s;
    block.description = u"Hinweis"_s;
    block.category = u"Hinweise"_s;
    block.unit = u"Stk"_s;
    block.hasPrice = true;
    block.price = 9.5;
    block.taxRate = 7;
    block.reviewNotes = u"Preis prüfen"_s;
    block.importSource = OfferBlockSource{u"preise.xlsx"_s, u"Blatt1"_s};
    block.sortOrder = 17;
    QJsonObject blockJson = block.toJson();
    // The id is put in separately before reading, as the comparison covers it too.
    blockJson.insert(u"id"_s, block.id);
    EXPECT_EQ(OfferBlockModel::fromRecord(pb::RecordModel(blockJson)), block);

    OfferTemplateModel offerTemplate;
    offerTemplate.id = u"t1"_s;
    offerTemplate.name = u"Standardangebot"_s;
    offerTemplate.description = u"für Privatkunden"_s;
    offerTemplate.category = u"Container"_s;
    offerTemplate.wholeOffer = true;
    offerTemplate.document = jsonOf(R"({"version":1,"rows":[]})");
    offerTemplate.introduction = u"Sehr geehrte Damen und Herren"_s;
    offerTemplate.remark = u"Mit freundlichen Grüßen"_s;
    offerTemplate.author = u"u1"_s;
    // Run with both values, since a flag that read back as a constant would pass one of the two.
    for (const bool active : {true, false}) {
        offerTemplate.active = active;
        QJsonObject json = offerTemplate.toJson();
        json.insert(u"id"_s, offerTemplate.id);
        EXPECT_EQ(OfferTemplateModel::fromRecord(pb::RecordModel(json)), offerTemplate) << active;
    }
    // a section template brings rows only
    offerTemplate.wholeOffer = false;
    QJsonObject section = offerTemplate.toJson();
    section.insert(u"id"_s, offerTemplate.id);
    EXPECT_FALSE(OfferTemplateModel::fromRecord(pb::RecordModel(section)).wholeOffer);
    // The document here is a text, not an object, and so counts as none, just as it does for an
    // offer record.
    EXPECT_FALSE(OfferTemplateModel::fromRecord(recordOf(R"({"document":"{}"})")).document.has_value());
}
