/*
 * Builds weighing receipts as PDF and reads their text back to check what is printed, in which
 * order and on which page. The sample receipt map is changed in a few keys, turned into an offer
 * by OfferModel::fromWeighingReceipt and passed to WeighingReceipt::build. The line table and the
 * totals come from the offer's own fields, while the receipt map kept in weighingCheckout supplies
 * the head and the weighings. Printed times depend on the local zone, so tests that look at them
 * set it first. Data or fonts that cannot be read must throw and give no document.
 */
#include "core/pdf/pdf_fonts.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/services/weighing_receipt.h"
#include "support/time_zone.h"
#include "support/weighing_receipt_fixture.h"
#include "unit/pdf/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::pdfPageTexts;
using testsupport::receiptMap;
using testsupport::squash;
using testsupport::weighedRecord;

namespace
{

// The second field stays empty and the tax rate is fixed at 19. toJson() gives the form in which a
// receipt holds its line_items.
QJsonObject line(const QString &name, double quantity, const QString &unit, double price)
{
    return LineItemModel{name, std::nullopt, quantity, unit, price, 19}.toJson();
}

// fromWeighingReceipt checks the map as well, so a map it refuses throws here, before build() is
// reached.
OfferModel offerOf(const QJsonObject &map)
{
    return OfferModel::fromWeighingReceipt(map, u"recabc123456789"_s);
}

// The pages are joined with nothing between them, so a text that runs over a page break is still
// found.
QString textOf(const QJsonObject &map)
{
    return pdfPageTexts(WeighingReceipt::build(offerOf(map))).join(QString());
}

// Replaces all records of the map with one fresh sample record that change has altered. The map is
// taken by value, so the caller has to use the result.
QJsonObject withRecord(QJsonObject map, const std::function<void(QJsonObject &)> &change)
{
    QJsonObject record = weighedRecord();
    change(record);
    map.insert(u"records"_s, QJsonArray{record});
    return map;
}

} // namespace

TEST(WeighingReceipt, OfferWithoutStoredReceiptFailsWithTheMessage)
{
    OfferModel offer = offerOf(receiptMap());
    offer.weighingCheckout.reset();
    // The message itself is compared, which EXPECT_THROW alone cannot do. FAIL covers the case
    // that nothing is thrown.
    try {
        WeighingReceipt::build(offer);
        FAIL() << "no error";
    } catch (const FormatError &error) {
        EXPECT_STREQ(error.what(), "Für diesen älteren Beleg ist kein gespeicherter Wiegeschein vorhanden.");
    }
}

TEST(WeighingReceipt, HeadShowsNumberTimeAndRowsInOrder)
{
    testsupport::ScopedTimeZone zone("Europe/Berlin");
    QJsonObject map = receiptMap();
    const QString without = textOf(map);
    EXPECT_TRUE(without.startsWith(squash(u"WIEGESCHEIN WS-2025-000123 • 03.02.2025 14:40"_s)))
        << without.toStdString();
    // Without an order number the row is left out, label included.
    EXPECT_FALSE(without.contains(u"Auftrag"_s));

    map.insert(u"order_number"_s, u"TA-4711"_s);
    const QString with = textOf(map);
    const auto plate = with.indexOf(squash(u"Kennzeichen L-AB 123"_s));
    const auto order = with.indexOf(squash(u"Auftrag TA-4711"_s));
    const auto client = with.indexOf(squash(u"Kunde Muster Bau GmbH"_s));
    const auto address = with.indexOf(squash(u"Anschrift Hauptstraße 1, 04109 Leipzig"_s));
    // indexOf gives −1 for a text that is not there. With the first position at least 0 and each
    // next one larger, all four rows are shown to be present as well as in order.
    EXPECT_GE(plate, 0) << with.toStdString();
    EXPECT_LT(plate, order);
    EXPECT_LT(order, client);
    EXPECT_LT(client, address);
}

TEST(WeighingReceipt, TimesStoredInUtcShowInLocalTime)
{
    // Berlin is one hour ahead of UTC in winter and two in summer, so 13:07Z shows as 14:07 in
    // February and 15:07 in July. 23:30Z on 31 December moves into the next year. An offset in the
    // text counts too: 13:07+02:00 is 11:07 in UTC. A blank in place of the T is accepted.
    const struct {
        const char *zone;
        const char *createdAt;
        const char *shown;
    } cases[] = {
        {"Europe/Berlin", "2025-02-03T13:07:00Z", "03.02.2025 14:07"},
        {"Europe/Berlin", "2025-07-03T13:07:00.000Z", "03.07.2025 15:07"},
        {"Europe/Berlin", "2025-12-31 23:30:00.000Z", "01.01.2026 00:30"},
        {"UTC", "2025-02-03T13:07:00+02:00", "03.02.2025 11:07"},
    };
    for (const auto &c : cases) {
        testsupport::ScopedTimeZone zone(c.zone);
        QJsonObject map = receiptMap();
        map.insert(u"created_at"_s, QString::fromUtf8(c.createdAt));
        EXPECT_TRUE(textOf(map).contains(squash(u"WS-2025-000123 • "_s + QString::fromUtf8(c.shown))))
            << c.createdAt;
    }
}

TEST(WeighingReceipt, SectionRowsComeAndGoWithTheRecord)
{
    testsupport::ScopedTimeZone zone("Europe/Berlin");
    // Each case alters one weighed record and lists texts that must and must not appear. The net
    // weight is the difference of the two weighings: 32,480 − 14,200 = 18,280 t. An optional field
    // without content leaves out its label too.
    const struct {
        const char *name;
        std::function<void(QJsonObject &)> change;
        QStringList shown;
        QStringList absent;
    } cases[] = {
        {"weighed intake, empty optionals",
         [](QJsonObject &) {},
         {u"1. Bauschutt"_s, u"Vorgang Abladung / Annahme"_s,
          u"1. Fahrzeuggewicht 32,480 t · 03.02.2025 14:07"_s,
          u"2. Fahrzeuggewicht 14,200 t · 03.02.2025 14:31"_s, u"Material netto 18,280 t"_s},
         {u"AVV / EAK"_s, u"Baustelle"_s, u"Bemerkung"_s, u"Erfasste Menge"_s}},
        {"sale with waste code, site and remark",
         [](QJsonObject &r) {
             r.insert(u"direction"_s, u"sale"_s);
             r.insert(u"eak_number"_s, u"17 01 07"_s);
             r.insert(u"construction_site"_s, u"Neubau Südvorstadt"_s);
             r.insert(u"notes"_s, u"Plane fehlt"_s);
         },
         {u"Vorgang Beladung / Verkauf"_s, u"AVV / EAK 17 01 07"_s, u"Baustelle Neubau Südvorstadt"_s,
          u"Bemerkung Plane fehlt"_s},
         {u"Abladung"_s}},
        {"no direction reads as sale",
         [](QJsonObject &r) { r.remove(u"direction"_s); },
         {u"Vorgang Beladung / Verkauf"_s},
         {}},
        {"booked quantity",
         [](QJsonObject &r) {
             // In this mode the record has no weighing times, so build() has to manage without
             // them and print the booked amount instead of weights.
             r.insert(u"measurement_mode"_s, u"quantity"_s);
             r.insert(u"quantity"_s, 12.5);
             r.insert(u"quantity_unit"_s, u"m³"_s);
             r.remove(u"weight_in_time"_s);
             r.remove(u"weight_out_time"_s);
         },
         {u"Erfasste Menge 12,5 m³"_s},
         {u"Fahrzeuggewicht"_s, u"Material netto"_s}},
    };
    for (const auto &c : cases) {
        const QString text = textOf(withRecord(receiptMap(), c.change));
        for (const auto &shown : c.shown)
            EXPECT_TRUE(text.contains(squash(shown))) << c.name << ": " << shown.toStdString() << "\n"
                                                      << text.toStdString();
        for (const auto &absent : c.absent)
            EXPECT_FALSE(text.contains(squash(absent))) << c.name << ": " << absent.toStdString();
    }
}

TEST(WeighingReceipt, PaymentTextsFollowStatusAndMethod)
{
    // The status picks the heading and the note, and for onAccount also the wording of the payment
    // method: a later collective bill while unbilled, an open draft once billed.
    const struct {
        const char *status;
        const char *method;
        QStringList shown;
        QStringList absent;
    } cases[] = {
        {"unbilled",
         "onAccount",
         {u"Für spätere Sammelabrechnung"_s, u"Lieferschein. Noch keine Rechnung erstellt."_s,
          u"Zahlungsart Auf Rechnung – spätere Sammelabrechnung"_s},
         {u"Abrechnung – Simulation"_s, u"Gegeben"_s}},
        {"billed",
         "onAccount",
         {u"Abrechnung – Simulation"_s,
          u"Rechnungsentwurf. Keine echte Zahlung und keine externe Rechnung erstellt."_s,
          u"Zahlungsart Auf Rechnung – offen (Entwurf)"_s},
         {u"Sammelabrechnung"_s}},
        {"paid",
         "cash",
         {u"Abrechnung – Simulation"_s, u"Zahlungsart Bar – nur simuliert"_s,
          u"Gegeben (simuliert) 200,00 €"_s, u"Rückgeld (simuliert) 15,12 €"_s},
         {}},
        {"paid", "card", {u"Zahlungsart Karte – nur simuliert"_s}, {u"Gegeben"_s, u"Rückgeld"_s}},
    };
    for (const auto &c : cases) {
        QJsonObject map = receiptMap();
        map.insert(u"payment_status"_s, QString::fromUtf8(c.status));
        map.insert(u"payment_method"_s, QString::fromUtf8(c.method));
        // The cash amounts are set in every case. That they are missing for card and onAccount
        // shows that the method decides, not the presence of the keys.
        map.insert(u"cash_received"_s, 200);
        map.insert(u"change"_s, 15.12);
        const QString text = textOf(map);
        for (const auto &shown : c.shown)
            EXPECT_TRUE(text.contains(squash(shown)))
                << c.status << "/" << c.method << ": " << shown.toStdString() << "\n"
                << text.toStdString();
        for (const auto &absent : c.absent)
            EXPECT_FALSE(text.contains(squash(absent))) << c.method << ": " << absent.toStdString();
    }
}

TEST(WeighingReceipt, LineTableAndTotals)
{
    // The line sum is 1.5 × 2.25 = 3.375, printed as 3,38. The tax shown, 0,64, agrees with the
    // gap between the totals, 4.02 − 3.38.
    QJsonObject map = receiptMap();
    map.insert(u"line_items"_s, QJsonArray{line(u"Mutterboden"_s, 1.5, u"t"_s, 2.25)});
    map.insert(u"total_net"_s, 3.38);
    map.insert(u"total_gross"_s, 4.02);
    const QString text = textOf(map);
    EXPECT_TRUE(text.contains(
        squash(u"Material Menge Preis netto MwSt. Summe netto Mutterboden 1,5 t 2,25 € 19% 3,38 €"_s)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(squash(u"Netto 3,38 € MwSt. 0,64 € Gesamtbetrag 4,02 €"_s)));

    // Without lines the table is its header row; absent totals are 0,00 €.
    OfferModel empty = offerOf(receiptMap());
    // Only the offer's own fields are cleared; the receipt map inside it still holds its lines and
    // totals. An empty table and zeros show that build() does not fall back to the map for them.
    empty.lineItems.clear();
    empty.totalNet.reset();
    empty.totalGross.reset();
    const QString bare = pdfPageTexts(WeighingReceipt::build(empty)).join(QString());
    EXPECT_TRUE(bare.contains(squash(
        u"Material Menge Preis netto MwSt. Summe netto Netto 0,00 € MwSt. 0,00 € Gesamtbetrag 0,00 €"_s)))
        << bare.toStdString();
}

TEST(WeighingReceipt, FortyWeighingsFlowOverPagesWithFooterHeaderAndWholeClosing)
{
    QJsonObject map = receiptMap();
    QJsonArray records;
    QJsonArray lines;
    for (int i = 1; i <= 40; ++i) {
        QJsonObject record = weighedRecord();
        // Sorte names the weighings and Zeile the table rows, so the two can be told apart in the
        // page text. The numbers are padded to two digits, since Zeile1 would also be found in
        // Zeile10.
        record.insert(u"material_name"_s, u"Sorte %1"_s.arg(i, 2, 10, QChar(u'0')));
        records.append(record);
        lines.append(line(u"Zeile %1"_s.arg(i, 2, 10, QChar(u'0')), i, u"t"_s, 8.5));
    }
    map.insert(u"records"_s, records);
    map.insert(u"line_items"_s, lines);
    const QStringList pages = pdfPageTexts(WeighingReceipt::build(offerOf(map)));
    const auto count = pages.size();
    ASSERT_GT(count, 3);

    int tablePages = 0;
    int closingPage = -1;
    for (int n = 0; n < count; ++n) {
        const QString &page = pages.at(n);
        // Counted and not just searched for, so a footer printed twice on a page fails as well.
        // The total behind the slash must be the final number of pages.
        EXPECT_EQ(page.count(squash(u"Seite %1 / %2"_s.arg(n + 1).arg(count))), 1) << "page " << n + 1;
        EXPECT_TRUE(page.contains(u"WS-2025-000123"_s)) << "page " << n + 1;
        // A page that carries part of the table has to repeat the header row, exactly once.
        if (page.contains(u"Zeile"_s)) {
            ++tablePages;
            EXPECT_EQ(page.count(squash(u"Material Menge Preis netto MwSt. Summe netto"_s)), 1)
                << "page " << n + 1;
        }
        if (page.contains(u"Gesamtbetrag"_s))
            closingPage = n;
    }
    // With the table on a single page the repeated header would not be tested at all.
    EXPECT_GE(tablePages, 2);
    // Each row must appear once over the whole document: none lost and none printed again at a
    // page break.
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(pages.join(QString()).count(u"Zeile%1"_s.arg(i, 2, 10, QChar(u'0'))), 1) << i;
    // at(-1) below would be out of range if no page showed the total.
    ASSERT_GE(closingPage, 0);
    // The closing block may not be split: totals, payment and both signature fields stand on the
    // page that has the total.
    for (const auto &part :
         {u"Netto"_s, u"Zahlungsart"_s, u"Unterschrift Fahrer/in"_s, u"Unterschrift Waage"_s})
        EXPECT_TRUE(pages.at(closingPage).contains(squash(part))) << part.toStdString();
}

TEST(WeighingReceipt, UnreadableReceiptFailsWithoutDocument)
{
    // Each change spoils one thing that build() needs from the map: a date, the list of records, a
    // record's own form, a time, a weight or a cash amount.
    const struct {
        const char *name;
        std::function<void(QJsonObject &)> change;
    } cases[] = {
        {"created_at missing", [](QJsonObject &m) { m.remove(u"created_at"_s); }},
        {"created_at no date", [](QJsonObject &m) { m.insert(u"created_at"_s, u"gestern"_s); }},
        {"records no list", [](QJsonObject &m) { m.insert(u"records"_s, u"keine"_s); }},
        {"record no map", [](QJsonObject &m) { m.insert(u"records"_s, QJsonArray{1}); }},
        {"weight time unreadable",
         [](QJsonObject &m) {
             // The lambda gets the map by reference, and withRecord returns a changed copy, so the
             // result has to be assigned back.
             m = withRecord(m, [](QJsonObject &r) { r.insert(u"weight_out_time"_s, u""_s); });
         }},
        {"weight missing",
         [](QJsonObject &m) { m = withRecord(m, [](QJsonObject &r) { r.remove(u"weight_in"_s); }); }},
        {"cash without amount",
         [](QJsonObject &m) {
             // With cash as the method the change has to be an amount; a null there is an error
             // and is not printed as 0,00.
             m.insert(u"payment_method"_s, u"cash"_s);
             m.insert(u"change"_s, QJsonValue::Null);
         }},
    };
    for (const auto &c : cases) {
        QJsonObject map = receiptMap();
        // The offer is made from the intact map, and the spoilt one is put in afterwards.
        // Otherwise fromWeighingReceipt would already throw for a missing created_at, and build()
        // would not be tested.
        OfferModel offer = offerOf(map);
        c.change(map);
        offer.weighingCheckout = map;
        EXPECT_ANY_THROW(WeighingReceipt::build(offer)) << c.name;
    }
}

TEST(WeighingReceipt, FacesAreEmbeddedAndAMissingFontFileIsAnError)
{
    const QByteArray pdf = WeighingReceipt::build(offerOf(receiptMap()));
    // FontFile2 is the PDF key under which a TrueType font program is embedded, so the raw bytes
    // are searched and no page text is needed.
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "no embedded TrueType face";
    EXPECT_TRUE(pdf.contains("/Title"));

    QTemporaryDir dir;
    // The folder gets the regular face only, so the first build from it fails for want of the bold
    // one.
    ASSERT_TRUE(QFile::copy(QDir(pdfFontDir()).filePath(u"NotoSans-Regular.ttf"_s),
                            QDir(dir.path()).filePath(u"NotoSans-Regular.ttf"_s)));
    EXPECT_THROW(WeighingReceipt::build(offerOf(receiptMap()), dir.path()), PdfAssetError);

    // Now the bold file exists but holds no font. This must give the same error as a missing file,
    // not a receipt in some substitute face.
    QFile broken(QDir(dir.path()).filePath(u"NotoSans-Bold.ttf"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no font");
    // Closing writes the buffered text to disk before build() opens the file.
    broken.close();
    EXPECT_THROW(WeighingReceipt::build(offerOf(receiptMap()), dir.path()), PdfAssetError);
}
