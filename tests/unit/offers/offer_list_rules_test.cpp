/*
 * Checks which offers the list shows for a choice of filters, search text and inbox, and what the
 * card of one offer displays and opens. Both tests turn compact fixtures into offers. The list
 * test sends each case through a fresh search and through one kept across all cases, and both must
 * give the same offers in loaded order. The card test looks at title, chips, colours and target
 * location.
 */
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "features/offers/presentation/cubits/offer_list_cubit.h"
#include "features/offers/presentation/widgets/offer_card.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

const QString me = u"user00000000me1"_s;

// Filled by position in the tables, so the order of the fields matters. The defaults let a row
// stop after the last field it needs.
struct Fixture {
    QString id;
    DocumentType type;
    OfferStatus status;
    std::optional<QString> title = {};
    std::optional<QString> client = {}; // a company of that name
    QString reviewState = {};
    QString assignedTo = {};
};

OfferModel offer(const Fixture &f)
{
    OfferModel o;
    o.id = f.id;
    o.documentType = f.type;
    o.status = f.status;
    o.title = f.title;
    // The contact name differs from the company name, so a search can show which of the two is
    // looked at.
    if (f.client) {
        ClientModel c;
        c.isCompany = true;
        c.companyName = *f.client;
        c.name = u"Ansprechpartner"_s;
        o.expandedClient = c;
        o.client = u"client"_s + f.id;
    }
    o.reviewState = f.reviewState;
    o.assignedTo = f.assignedTo;
    return o;
}

// Newest first, as loaded.
OfferListLoaded loadedList()
{
    using enum DocumentType;
    using enum OfferStatus;
    OfferListLoaded loaded;
    // The rows overlap on purpose. q1 and c1 are both assigned to this user but only c1 is in
    // review, while q3 is in review for somebody else. "Halle" ends the title of d1 but is
    // followed by a blank in c1.
    for (const Fixture &f : {
             Fixture{u"q1"_s, quotation, draft, u"Dachsanierung"_s, u"Bauhof Müller"_s, u"draft"_s, me},
             Fixture{u"q2"_s, quotation, open},
             Fixture{u"i1"_s, invoice, paid, u"Rechnung Schule"_s, u"Stadt Leipzig"_s},
             Fixture{u"i2"_s, invoice, open, std::nullopt, u"Erdbau Leipzig GmbH"_s},
             Fixture{u"d1"_s, deliveryNote, paid, u"Lieferung Kies Halle"_s},
             Fixture{u"c1"_s, orderConfirmation, accepted, u"Halle Ost"_s, std::nullopt, u"review"_s, me},
             Fixture{u"q3"_s, quotation, draft, u"Garage"_s, std::nullopt, u"review"_s, u"someoneelse0001"_s},
         })
        loaded.offers.append(offer(f));
    return loaded;
}

} // namespace

TEST(OfferListRules, FiltersSearchAndInboxNarrowInLoadedOrder)
{
    using enum OfferStatus;
    using enum DocumentType;
    struct Case {
        const char *what;
        std::optional<OfferStatus> status;
        std::optional<DocumentType> type;
        QString query;
        OfferInbox inbox;
        QStringList shown;
        // Comes last and defaults to the signed-in user, so just the signed-out case has to name
        // it.
        QString userId = me;
    };
    const QStringList all{u"q1"_s, u"q2"_s, u"i1"_s, u"i2"_s, u"d1"_s, u"c1"_s, u"q3"_s};
    // Status, type, query and inbox all have to match. The query is used untrimmed: "halle " finds
    // "Halle Ost" but not "Lieferung Kies Halle". The draft inbox follows the status and the
    // review inbox the review state, which is why q3, a draft in review, is in both.
    const Case cases[] = {
        {"nothing chosen", {}, {}, {}, OfferInbox::all, all},
        {"paid invoices", paid, invoice, {}, OfferInbox::all, {u"i1"_s}},
        {"the type chip tapped again", paid, {}, {}, OfferInbox::all, {u"i1"_s, u"d1"_s}},
        {"nothing rejected", rejected, {}, {}, OfferInbox::all, {}},
        {"title or client, case ignored", {}, {}, u"müLLer"_s, OfferInbox::all, {u"q1"_s}},
        {"client name", {}, {}, u"LEIPZIG"_s, OfferInbox::all, {u"i1"_s, u"i2"_s}},
        {"title", {}, {}, u"halle"_s, OfferInbox::all, {u"d1"_s, u"c1"_s}},
        {"a trailing blank is searched for", {}, {}, u"halle "_s, OfferInbox::all, {u"c1"_s}},
        {"an inner blank is", {}, {}, u"kies h"_s, OfferInbox::all, {u"d1"_s}},
        {"the card's stand-in title is not searched", {}, {}, u"unbekannt"_s, OfferInbox::all, {}},
        {"nor the document type", {}, {}, u"angebot"_s, OfferInbox::all, {}},
        {"nor the contact person of a company", {}, {}, u"ansprech"_s, OfferInbox::all, {}},
        {"drafts", {}, {}, {}, OfferInbox::draft, {u"q1"_s, u"q3"_s}},
        {"the status chip selects the same", draft, {}, {}, OfferInbox::all, {u"q1"_s, u"q3"_s}},
        {"both at once", draft, {}, {}, OfferInbox::draft, {u"q1"_s, u"q3"_s}},
        {"office inbox", {}, {}, {}, OfferInbox::review, {u"c1"_s, u"q3"_s}},
        {"mine: assigned and in review, not an assigned draft", {}, {}, {}, OfferInbox::mine, {u"c1"_s}},
        {"mine while nobody is signed in", {}, {}, {}, OfferInbox::mine, {}, QString()},
        {"every step at once", {}, quotation, u"gar"_s, OfferInbox::review, {u"q3"_s}},
        {"search then inbox", {}, {}, u"dach"_s, OfferInbox::review, {}},
    };
    // Only the two filters are changed from case to case. The offers stay as they are, which lets
    // the indexes and the kept search below refer to the same list throughout.
    OfferListLoaded loaded = loadedList();
    // one search through every case, as the page keeps it while the filters and the query change
    ListSearch kept = offerSearch(loaded.offers);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loaded.statusFilter = c.status;
        loaded.documentTypeFilter = c.type;
        QStringList shown;
        // The indexes point into the full loaded list, not into a filtered one.
        for (const qsizetype index : shownOfferIndexes(loaded, c.query, c.inbox, c.userId))
            shown.append(loaded.offers.at(index).id);
        EXPECT_EQ(shown, c.shown);
        QStringList shownByKept;
        for (const qsizetype index : shownOfferIndexes(loaded, kept, c.query, c.inbox, c.userId))
            shownByKept.append(loaded.offers.at(index).id);
        EXPECT_EQ(shownByKept, c.shown);
        // filteredOffers() takes neither query nor inbox, so it can only be compared where those
        // two narrow nothing.
        if (c.query.isEmpty() && c.inbox == OfferInbox::all) {
            QStringList filtered;
            for (const auto &o : loaded.filteredOffers())
                filtered.append(o.id);
            EXPECT_EQ(filtered, c.shown);
        }
    }
}

TEST(OfferListRules, CardTitleChipAmountAndTarget)
{
    const auto &scheme = AppTheme::scheme();
    // An empty amount means that the card has no third chip.
    struct Case {
        const char *what;
        Fixture fixture;
        std::optional<double> totalGross;
        bool hasOfferDocument;
        QString title;
        QString chip;
        QColor chipColor;
        QString amount;
        QString location;
    };
    using enum DocumentType;
    using enum OfferStatus;
    // The builder opens only if the offer has an offer document and is still a draft: a1 lacks the
    // first, a4 the second. An amount appears only above zero, rounded to two decimals, so
    // 99999.999 becomes 100000.00. The review state "review" replaces the chip's text but not its
    // colour, and the review state "draft" in a6 leaves the status text in place.
    const Case cases[] = {
        {"a quotation without title and client",
         {u"a1"_s, quotation, draft},
         std::nullopt,
         false,
         u"Angebot - Unbekannt"_s,
         u"Entwurf"_s,
         scheme.surfaceContainerHighest,
         {},
         u"/orders/a1"_s},
        {"an untitled invoice with a client",
         {u"a2"_s, invoice, open, std::nullopt, u"Erdbau GmbH"_s},
         1234.5,
         false,
         u"Rechnung - Erdbau GmbH"_s,
         u"Offen"_s,
         StatusTints::info,
         u"1234.50 €"_s,
         u"/orders/a2"_s},
        {"a builder draft opens in the builder",
         {u"a3"_s, quotation, draft, u"Dach"_s},
         0.0,
         true,
         u"Dach"_s,
         u"Entwurf"_s,
         scheme.surfaceContainerHighest,
         {},
         u"/orders/builder/a3"_s},
        {"a builder record no longer a draft opens the detail",
         {u"a4"_s, quotation, accepted, u"Dach"_s},
         99999.999,
         true,
         u"Dach"_s,
         u"Angenommen"_s,
         StatusTints::success,
         u"100000.00 €"_s,
         u"/orders/a4"_s},
        {"in review: the review label in the status colour",
         {u"a5"_s, orderConfirmation, rejected, u"Halle"_s, std::nullopt, u"review"_s},
         0.01,
         false,
         u"Halle"_s,
         u"Zur Büroprüfung"_s,
         StatusTints::error,
         u"0.01 €"_s,
         u"/orders/a5"_s},
        {"invoiced",
         {u"a6"_s, deliveryNote, invoiced, u"Kies"_s, std::nullopt, u"draft"_s},
         -20.0, // negative: no amount
         false,
         u"Kies"_s,
         u"Berechnet"_s,
         StatusTints::warning,
         {},
         u"/orders/a6"_s},
        {"paid",
         {u"a7"_s, invoice, paid, u"Schule"_s},
         1000000.0,
         false,
         u"Schule"_s,
         u"Bezahlt"_s,
         StatusTints::successStrong,
         u"1000000.00 €"_s,
         u"/orders/a7"_s},
    };
    // the voucher date is a calendar day stored at midnight UTC: a zone west of UTC keeps the day
    const testsupport::ScopedTimeZone west("America/New_York");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OfferModel o = offer(c.fixture);
        o.totalGross = c.totalGross;
        o.hasOfferDocument = c.hasOfferDocument;
        // Midnight UTC on 7 March is 19:00 on 6 March in New York, so a conversion to local time
        // would show 06.03.2025.
        o.voucherDate = QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC);
        const CardSpec card = offerCard(o);
        EXPECT_EQ(card.title, c.title);
        // Stops here if chips are missing, because the next lines read the first two by index.
        ASSERT_GE(card.chips.size(), 2);
        EXPECT_EQ(card.chips.at(0).text, c.chip);
        EXPECT_EQ(card.chips.at(0).background, c.chipColor);
        EXPECT_EQ(card.chips.at(1).text, u"07.03.2025"_s);
        EXPECT_EQ(card.chips.size(), c.amount.isEmpty() ? 2 : 3);
        if (!c.amount.isEmpty()) {
            EXPECT_EQ(card.chips.at(2).text, c.amount);
        }
        EXPECT_EQ(offerLocation(o), c.location);
    }
}
