// What goes to the invoicing service (client and document objects) and how partial and final
// invoices of an order are numbered and deducted.
#include "core/services/invoice_ninja_api_service.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "support/line_items.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::line;

namespace
{

// Sets just the number and the lines. The stored totals and the final-invoice flag keep their
// defaults, so a rule applied to such a child has to work from the lines themselves.
OfferModel partial(int number, QList<LineItemModel> lines)
{
    OfferModel child;
    child.abschlagNumber = number;
    child.lineItems = std::move(lines);
    return child;
}

// Holds the three values that differ between the deduction cases. Quantity, unit and the missing
// description are the same for each deduction and are checked in the loop instead.
struct DeductionLine {
    QString name;
    double net;
    double rate;
};

} // namespace

TEST(InvoicingClientObject, NamesAddressAndContactFollowTheClient)
{
    // sentName is expected at the top level of the object, firstName and lastName in its first
    // contact, because the two places follow different rules.
    struct Case {
        const char *what;
        QString name;
        bool isCompany;
        QString companyName;
        QString sentName;
        QString firstName;
        QString lastName;
    };
    // The last word of the name becomes the last name and the words before it are joined with
    // single blanks: "  Eva \t Maria   Bauer  " gives "Eva Maria" and "Bauer", while the top-level
    // name keeps its blanks as entered. A company name replaces the top-level name only if the
    // client is a company and the company name is not empty. The contact is split from the
    // client's own name even for a company.
    const QList<Case> cases{
        {"three words", u"Eva Maria Bauer"_s, false, {}, u"Eva Maria Bauer"_s, u"Eva Maria"_s, u"Bauer"_s},
        {"one word", u"Bauer"_s, false, {}, u"Bauer"_s, u""_s, u"Bauer"_s},
        {"runs of blanks, trimmed",
         u"  Eva \t Maria   Bauer  "_s,
         false,
         {},
         u"  Eva \t Maria   Bauer  "_s,
         u"Eva Maria"_s,
         u"Bauer"_s},
        {"empty name", u""_s, false, {}, u""_s, u""_s, u""_s},
        {"company", u"Eva Bauer"_s, true, u"Bauer Bau GmbH"_s, u"Bauer Bau GmbH"_s, u"Eva"_s, u"Bauer"_s},
        {"company without company name", u"Eva Bauer"_s, true, u""_s, u"Eva Bauer"_s, u"Eva"_s, u"Bauer"_s},
        {"company name of a person", u"Eva Bauer"_s, false, u"Bauer Bau GmbH"_s, u"Eva Bauer"_s, u"Eva"_s,
         u"Bauer"_s},
    };
    for (const auto &c : cases) {
        ClientModel client;
        client.name = c.name;
        client.isCompany = c.isCompany;
        client.companyName = c.companyName;
        const QJsonObject json = InvoiceNinjaClientModel::toInvoiceNinjaJson(client);
        const QJsonObject contact = json.value(u"contacts"_s).toArray().at(0).toObject();
        EXPECT_EQ(json.value(u"name"_s).toString(), c.sentName) << c.what;
        EXPECT_EQ(contact.value(u"first_name"_s).toString(), c.firstName) << c.what;
        EXPECT_EQ(contact.value(u"last_name"_s).toString(), c.lastName) << c.what;
        // toString() gives an empty string for a missing key too, so this list proves that an
        // empty first or last name is still sent as a key. It also shows that email and phone are
        // left out while the client has none.
        EXPECT_EQ(contact.keys(), (QStringList{u"first_name"_s, u"last_name"_s})) << c.what;
        // Compared as a JSON string: the number 276 would not be equal.
        EXPECT_EQ(json.value(u"country_id"_s), QJsonValue(u"276"_s));
        EXPECT_FALSE(json.contains(u"vat_number"_s)) << c.what;
    }

    // The house number goes through three states: never set, empty, and "5a". The first two must
    // give the street alone, without a trailing blank.
    ClientModel full;
    full.name = u"Eva Bauer"_s;
    full.street = u"Hauptstraße"_s;
    full.city = u"Leipzig"_s;
    full.postalCode = u"04109"_s;
    full.email = u"eva@example.test"_s;
    full.phone = u"0341 1234"_s;
    full.vatId = u"DE123456789"_s;
    EXPECT_EQ(InvoiceNinjaClientModel::toInvoiceNinjaJson(full).value(u"address1"_s), u"Hauptstraße"_s);
    full.houseNumber = u""_s;
    EXPECT_EQ(InvoiceNinjaClientModel::toInvoiceNinjaJson(full).value(u"address1"_s), u"Hauptstraße"_s);
    full.houseNumber = u"5a"_s;
    const QJsonObject json = InvoiceNinjaClientModel::toInvoiceNinjaJson(full);
    EXPECT_EQ(json.value(u"address1"_s), u"Hauptstraße 5a"_s);
    EXPECT_EQ(json.value(u"vat_number"_s), u"DE123456789"_s);
    EXPECT_EQ(json.value(u"postal_code"_s), u"04109"_s);
    const QJsonObject contact = json.value(u"contacts"_s).toArray().at(0).toObject();
    EXPECT_EQ(contact.value(u"email"_s), u"eva@example.test"_s);
    EXPECT_EQ(contact.value(u"phone"_s), u"0341 1234"_s);

    // what was sent decides whether the service's copy is out of date
    auto moved = full;
    // Only the copy changes, so the same client can be turned into JSON a second time below. Equal
    // hashes for two separately built objects show that the hash depends on content, and one
    // changed field, Leipzig to Halle, is enough to alter it.
    moved.city = u"Halle"_s;
    EXPECT_EQ(InvoiceNinjaClientModel::hashOf(json),
              InvoiceNinjaClientModel::hashOf(InvoiceNinjaClientModel::toInvoiceNinjaJson(full)));
    EXPECT_NE(InvoiceNinjaClientModel::hashOf(json),
              InvoiceNinjaClientModel::hashOf(InvoiceNinjaClientModel::toInvoiceNinjaJson(moved)));
}

TEST(InvoicingDocumentObject, TitleAndNotesFollowTheDocumentType)
{
    // Keeps "no title" apart from the empty title in the table, since some document types treat
    // the two differently.
    const std::optional<QString> none;
    struct Case {
        DocumentType type;
        std::optional<QString> title;
        std::optional<QString> sent; // none: no custom_value1 key
    };
    // Quotations and invoices send no title key when the title is missing or empty. Order
    // confirmations and delivery notes put in their German type name, but only for a missing
    // title: an empty one is sent as an empty string. Handling empty like missing would therefore
    // break the last two types.
    const QList<Case> cases{
        {DocumentType::quotation, none, none},
        {DocumentType::quotation, u""_s, none},
        {DocumentType::quotation, u"Erdarbeiten"_s, u"Erdarbeiten"_s},
        {DocumentType::orderConfirmation, none, u"Auftragsbestätigung"_s},
        {DocumentType::orderConfirmation, u""_s, u""_s},
        {DocumentType::invoice, none, none},
        {DocumentType::invoice, u""_s, none},
        {DocumentType::invoice, u"1. Abschlagsrechnung"_s, u"1. Abschlagsrechnung"_s},
        {DocumentType::deliveryNote, none, u"Lieferschein"_s},
        {DocumentType::deliveryNote, u""_s, u""_s},
    };
    for (const auto &c : cases) {
        InvoiceNinjaDocumentInput input;
        input.clientId = u"c1"_s;
        input.title = c.title;
        // Half an hour before midnight UTC it is already 00:30 on 17 December in Germany, so a
        // conversion to local time there would send the wrong day.
        input.date = QDateTime(QDate(2026, 12, 16), QTime(23, 30), Qt::UTC);
        const QJsonObject json = InvoiceNinjaDocumentRepository::documentJson(c.type, input);
        const auto label =
            wireString(c.type).toStdString() + " / " + c.title.value_or(u"(none)"_s).toStdString();
        // Presence of the key is checked apart from its value, because a missing key and an empty
        // string both read as "" through toString().
        EXPECT_EQ(json.contains(u"custom_value1"_s), c.sent.has_value()) << label;
        if (c.sent) {
            EXPECT_EQ(json.value(u"custom_value1"_s).toString(), *c.sent) << label;
        }
        EXPECT_EQ(json.value(u"date"_s), u"2026-12-16"_s) << label; // the date as held, no zone shift
        EXPECT_FALSE(json.contains(u"public_notes"_s));
        EXPECT_FALSE(json.contains(u"private_notes"_s));
    }

    InvoiceNinjaDocumentInput input;
    input.clientId = u"c1"_s;
    input.date = QDateTime(QDate(2026, 1, 2), QTime(0, 15));
    input.introduction = u"Sehr geehrte Damen und Herren"_s;
    // Set but empty: private_notes must stay out of the object, just as it does for the inputs
    // above that have no remark at all.
    input.remark = u""_s;
    // The arguments after the name are quantity, net price and, if it is not 19, the VAT rate. The
    // first line has a price with three decimals and the second a negative one; both must arrive
    // unchanged, with quantity and price sent separately rather than as a product.
    input.lines = {line(u"Aushub"_s, 2.5, 10.125), line(u"Abzüglich 1. Abschlag"_s, 1, -100, 7)};
    input.lines[0].description = u"bis 2 m"_s;
    const QJsonObject json = InvoiceNinjaDocumentRepository::documentJson(DocumentType::invoice, input);
    EXPECT_EQ(json.value(u"public_notes"_s), u"Sehr geehrte Damen und Herren"_s);
    EXPECT_FALSE(json.contains(u"private_notes"_s));
    const QJsonArray lines = json.value(u"line_items"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    // Comparing the whole object makes an additional key fail as well as a missing one.
    EXPECT_EQ(lines.at(0).toObject(), (QJsonObject{{u"product_key"_s, u"Aushub"_s},
                                                   {u"notes"_s, u"bis 2 m"_s},
                                                   {u"quantity"_s, 2.5},
                                                   {u"cost"_s, 10.125},
                                                   {u"tax_name1"_s, u"MwSt."_s},
                                                   {u"tax_rate1"_s, 19},
                                                   {u"type_id"_s, u"1"_s}}));
    // Unlike the notes of the document, the notes of a line are sent even when there is no
    // description, as an empty string.
    EXPECT_EQ(lines.at(1).toObject().value(u"notes"_s), u""_s);
    EXPECT_EQ(lines.at(1).toObject().value(u"cost"_s), -100);
}

TEST(InvoicingIds, OnlyTheServiceIdFormGoesIntoAPath)
{
    // Letters of both cases, digits, hyphen and underscore are accepted.
    for (const QString &id : {u"abc123"_s, u"A-b_9"_s, u"934rm7expapgc4h"_s})
        EXPECT_TRUE(InvoiceNinjaApiService::isSafeId(id)) << id.toStdString();
    // A slash would add a path segment, a question mark would start the query, and "%2F" is a
    // slash in encoded form. The "ä" shows that a general letter test such as QChar::isLetter
    // would be too wide, and the empty id that at least one character is needed.
    for (const QString &id : {u""_s, u"../x"_s, u"a/b"_s, u"a b"_s, u"a?b"_s, u"ä"_s, u"a%2F"_s, u"a\nb"_s})
        EXPECT_FALSE(InvoiceNinjaApiService::isSafeId(id)) << id.toStdString();
    // Throws instead of returning a flag, so a caller cannot go on to build a path with a rejected
    // id. The type of the exception is left open here.
    EXPECT_ANY_THROW(InvoiceNinjaApiService::checkedId(u"../clients"_s));
}

TEST(PartialInvoiceRules, TheNextNumberFollowsTheHighestInUse)
{
    OfferModel final;
    final.isSchlussrechnung = true;
    struct Case {
        const char *what;
        QList<OfferModel> children;
        int next;
    };
    // The result is the highest number plus one, neither the count plus one nor the last child's
    // number plus one. With 1 and 3 in use the count would give 3, which is taken; with 5 before 2
    // the last child would also give 3 instead of 6.
    const QList<Case> cases{
        {"no children", {}, 1},
        {"one and two", {partial(1, {}), partial(2, {})}, 3},
        {"a gap after a deleted draft", {partial(1, {}), partial(3, {})}, 4},
        {"out of order", {partial(5, {}), partial(2, {})}, 6},
        {"a final invoice counts no number", {partial(1, {}), final}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OfferDetailCubit::nextAbschlagNumber(c.children), c.next) << c.what;

    // One final invoice blocks another. Partial invoices are no precondition, so an order without
    // children may get its final invoice directly.
    EXPECT_TRUE(OfferDetailCubit::canCreateSchlussrechnung({partial(1, {})}));
    EXPECT_TRUE(OfferDetailCubit::canCreateSchlussrechnung({}));
    EXPECT_FALSE(OfferDetailCubit::canCreateSchlussrechnung({partial(1, {}), final}));
}

TEST(PartialInvoiceRules, TheFinalInvoiceDeductsEachPartialInvoicePerVatRate)
{
    // Has a number and a line of its own, so that only the flag set next can keep it out. Without
    // that check the deductions would gain a "9. Abschlag" of -500.
    OfferModel final = partial(9, {line(u"Rest"_s, 1, 500)});
    final.isSchlussrechnung = true;
    OfferModel storedOnly; // a child read without lines, with its stored totals
    storedOnly.abschlagNumber = 4;
    storedOnly.hasOfferDocument = true;
    storedOnly.totalNet = 80;

    struct Case {
        const char *what;
        QList<OfferModel> children;
        QList<DeductionLine> expected;
    };
    // Each child's net is summed per rate and negated: 2 x 100 + 1 x 50 gives -250. With two rates
    // the child gives two lines, the lower rate first whatever the order of its own lines: 4 x 25
    // at 7 % is -100, then 100 + 10 at 19 % is -110. The rate is added to the name only if the
    // child has more than one, written with a decimal comma as in "5,5 %".
    const QList<Case> cases{
        {"one rate",
         {partial(1, {line(u"a"_s, 2, 100), line(u"b"_s, 1, 50)})},
         {{u"Abzüglich 1. Abschlag"_s, -250, 19}}},
        {"two rates, each its own line",
         {partial(2, {line(u"a"_s, 1, 100, 19), line(u"b"_s, 4, 25, 7), line(u"c"_s, 1, 10, 19)})},
         {{u"Abzüglich 2. Abschlag (7 % MwSt.)"_s, -100, 7},
          {u"Abzüglich 2. Abschlag (19 % MwSt.)"_s, -110, 19}}},
        {"a fractional rate",
         {partial(1, {line(u"a"_s, 1, 10, 5.5), line(u"b"_s, 1, 20, 19)})},
         {{u"Abzüglich 1. Abschlag (5,5 % MwSt.)"_s, -10, 5.5},
          {u"Abzüglich 1. Abschlag (19 % MwSt.)"_s, -20, 19}}},
        {"children in their order",
         {partial(1, {line(u"a"_s, 1, 10)}), partial(2, {line(u"b"_s, 1, 20)})},
         {{u"Abzüglich 1. Abschlag"_s, -10, 19}, {u"Abzüglich 2. Abschlag"_s, -20, 19}}},
        {"an earlier final invoice is never deducted",
         {partial(1, {line(u"a"_s, 1, 10)}), final},
         {{u"Abzüglich 1. Abschlag"_s, -10, 19}}},
        {"no lines: the stored net at 19 %", {storedOnly}, {{u"Abzüglich 4. Abschlag"_s, -80, 19}}},
        {"a negative partial invoice is added back",
         {partial(1, {line(u"Gutschrift"_s, 1, -30, 7)})},
         {{u"Abzüglich 1. Abschlag"_s, 30, 7}}},
        {"no children", {}, {}},
    };
    for (const auto &c : cases) {
        const auto lines = OfferDetailCubit::schlussrechnungDeductions(c.children);
        // Stops the test on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(lines.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].name, c.expected[i].name) << c.what;
            EXPECT_DOUBLE_EQ(lines[i].unitPriceNet, c.expected[i].net) << c.what;
            EXPECT_DOUBLE_EQ(lines[i].taxRate, c.expected[i].rate) << c.what;
            // A deduction is a lump sum: the amount and its sign are in the unit price, while the
            // quantity stays at a positive 1.
            EXPECT_EQ(lines[i].quantity, 1) << c.what;
            EXPECT_EQ(lines[i].unitName, u"Pauschale"_s) << c.what;
            EXPECT_FALSE(lines[i].description.has_value()) << c.what;
        }
    }

    // the order's lines first, then the deductions: the gross per rate comes out as what is left
    OfferModel order;
    // Worked through: the order is 1000 x 1.19 + 200 x 1.07 = 1404 gross and the child 400 x 1.19
    // + 100 x 1.07 = 583, so 821 must be left.
    order.lineItems = {line(u"a"_s, 1, 1000, 19), line(u"b"_s, 1, 200, 7)};
    const OfferModel child = partial(1, {line(u"a"_s, 1, 400, 19), line(u"b"_s, 1, 100, 7)});
    const auto all = OfferDetailCubit::schlussrechnungLines(order, {child});
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], order.lineItems[0]);
    EXPECT_EQ(all[1], order.lineItems[1]);
    double gross = 0;
    for (const auto &l : all)
        gross += l.totalGross();
    // The two sides add the same amounts in a different order, which can differ in the last
    // floating-point digits, hence the tolerance.
    EXPECT_NEAR(gross, order.calculatedTotalGross() - child.calculatedTotalGross(), 1e-9);
}
