/*
 * Lays out a weighing receipt as a PDF from two parts of the offer: the stored checkout gives the
 * head, the weighings and the payment, while the offer's lines and totals give the table and the
 * sums. build() feeds one PdfFlow from top to bottom, so the order of its calls is the order on
 * paper. Weights are printed as stored; the net of a line and the VAT amount are worked out on the
 * way.
 */
#include "features/weighing/services/weighing_receipt.h"

#include "core/pdf/pdf_flow.h"
#include "core/utils/number_format.h"
#include "features/weighing/data/models/weighing_receipt_snapshot.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace
{

// Fixed to German whatever the program's default locale is, and without thousands separators:
// 1234.5 with three decimals reads "1234,500". Built once, at the first use.
const QLocale &german()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::German, QLocale::Germany);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Prints in the time zone of the machine: 22:30 UTC reads 00:30 of the next day in German summer
// time.
QString dateTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s);
}

QString weight(double tons)
{
    return german().toString(tons, 'f', 3) + u" t"_s;
}

// Up to the given decimals, no trailing zeros.
QString trimmedDecimals(double value, int decimals)
{
    QString text = german().toString(value, 'f', decimals);
    // Only zeros behind a comma may go: 19 with two decimals runs "19,00", "19,", "19", while a
    // plain "100" must keep its zeros.
    if (text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    // A tiny negative value such as -0.0001 can round to "-0,000" and be cut down to "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString quantity(double value)
{
    return trimmedDecimals(value, 3);
}

void weighingSection(PdfFlow &flow, int number_, const WeighingReceiptPrint::Weighing &weighing)
{
    // A section stands on one page, its heading never apart from its rows.
    flow.beginKeepTogether();
    flow.rule();
    flow.text(QString::number(number_) + u". "_s + weighing.materialName, {14, true});
    flow.labelRow(u"Vorgang"_s, weighing.intake ? u"Abladung / Annahme"_s : u"Beladung / Verkauf"_s);
    if (!weighing.eakNumber.isEmpty())
        flow.labelRow(u"AVV / EAK"_s, weighing.eakNumber);
    if (!weighing.constructionSite.isEmpty())
        flow.labelRow(u"Baustelle"_s, weighing.constructionSite);
    // A recorded quantity takes the place of both vehicle weights and the net weight.
    if (weighing.quantity) {
        flow.labelRow(u"Erfasste Menge"_s, quantity(*weighing.quantity) + u' ' + weighing.quantityUnit);
    } else {
        flow.labelRow(u"1. Fahrzeuggewicht"_s,
                      weight(weighing.weightIn) + u"  ·  "_s + dateTime(weighing.weightInTime));
        flow.labelRow(u"2. Fahrzeuggewicht"_s,
                      weight(weighing.weightOut) + u"  ·  "_s + dateTime(weighing.weightOutTime));
        flow.labelRow(u"Material netto"_s, weight(weighing.netWeight));
    }
    if (!weighing.notes.isEmpty())
        flow.labelRow(u"Bemerkung"_s, weighing.notes);
    flow.space(8);
    flow.endKeepTogether();
}

// Cash and card are matched first, whatever unbilled says. Any other method reads as on account,
// and there unbilled chooses between later collective billing and an open draft.
QString paymentText(const QString &method, bool unbilled)
{
    if (method == u"cash"_s)
        return u"Bar – nur simuliert"_s;
    if (method == u"card"_s)
        return u"Karte – nur simuliert"_s;
    return unbilled ? u"Auf Rechnung – spätere Sammelabrechnung"_s : u"Auf Rechnung – offen (Entwurf)"_s;
}

} // namespace

QByteArray WeighingReceipt::build(const OfferModel &offer, const QString &fontDir)
{
    // Checked before the fonts are read, so an offer without a stored checkout fails without
    // touching a file.
    if (!offer.weighingCheckout)
        throw FormatError(u"Für diesen älteren Beleg ist kein gespeicherter Wiegeschein vorhanden."_s);
    const QDir fonts(fontDir.isEmpty() ? pdfFontDir() : fontDir);
    PdfFlow flow(PdfFonts::fromFiles(fonts.filePath(u"NotoSans-Regular.ttf"_s),
                                     fonts.filePath(u"NotoSans-Bold.ttf"_s)),
                 10, 36);

    const auto receipt = WeighingReceiptPrint::fromJson(*offer.weighingCheckout);
    const QString receiptNumber = receipt.receiptNumber;

    flow.text(u"WIEGESCHEIN"_s, {24, true});
    flow.text(receiptNumber + u" • "_s + dateTime(receipt.created));
    flow.space(18);
    flow.labelRow(u"Kennzeichen"_s, receipt.numberPlate);
    if (receipt.orderNumber)
        flow.labelRow(u"Auftrag"_s, *receipt.orderNumber);
    flow.labelRow(u"Kunde"_s, receipt.clientName);
    flow.labelRow(u"Anschrift"_s, receipt.clientAddress);
    flow.space(14);

    int index = 0;
    for (const auto &weighing : receipt.weighings)
        weighingSection(flow, ++index, weighing);

    const bool unbilled = receipt.awaitsBilling;
    flow.space(20);
    if (unbilled) {
        flow.text(u"Für spätere Sammelabrechnung"_s, {16, true});
        flow.text(u"Lieferschein. Noch keine Rechnung erstellt."_s, {9});
    } else {
        flow.text(u"Abrechnung – Simulation"_s, {16, true});
        flow.text(u"Rechnungsentwurf. Keine echte Zahlung und keine externe Rechnung erstellt."_s, {9});
    }
    flow.space(12);

    QList<QStringList> rows;
    rows.reserve(offer.lineItems.size());
    for (const auto &line : offer.lineItems) {
        // The five cells must keep the order of the headings passed to table() below. A quantity
        // of 2.5 reads "2,5" before its unit, and a rate of 19 reads "19%".
        const QStringList row{line.name, quantity(line.quantity) + u' ' + line.unitName,
                              formatCurrencyDe(line.unitPriceNet), trimmedDecimals(line.taxRate, 2) + u'%',
                              formatCurrencyDe(WeighingCalculation::lineNet(line))};
        rows.append(row);
    }
    flow.table({u"Material"_s, u"Menge"_s, u"Preis netto"_s, u"MwSt."_s, u"Summe netto"_s}, rows);
    flow.space(12);

    // A missing total counts as 0. The VAT row is the difference of the two: net 100 and gross 119
    // give 19.
    const double net = offer.totalNet.value_or(0);
    const double gross = offer.totalGross.value_or(0);
    // Keeps the sums, the payment and the signature lines together on one page.
    flow.beginKeepTogether();
    flow.labelRow(u"Netto"_s, formatCurrencyDe(net));
    flow.labelRow(u"MwSt."_s, formatCurrencyDe(gross - net));
    flow.labelRow(u"Gesamtbetrag"_s, formatCurrencyDe(gross));
    flow.labelRow(u"Zahlungsart"_s, paymentText(receipt.paymentMethod, unbilled));
    // The cash rows need both amounts; with just one of them stored, neither row is printed.
    if (receipt.cashReceived && receipt.change) {
        flow.labelRow(u"Gegeben (simuliert)"_s, formatCurrencyDe(*receipt.cashReceived));
        flow.labelRow(u"Rückgeld (simuliert)"_s, formatCurrencyDe(*receipt.change));
    }
    flow.space(30);
    // The gaps are made of spaces, so the place of the second caption under its line depends on
    // both text sizes and both space counts; change them together.
    flow.text(QString(25, u'_') + QString(18, u' ') + QString(25, u'_'), {10});
    flow.text(u"Unterschrift Fahrer/in"_s + QString(34, u' ') + u"Unterschrift Waage"_s, {9});
    flow.endKeepTogether();

    // The receipt number is captured by value, so the callback does not lean on a local of
    // build(). Page 2 of 3 reads "Seite 2 / 3".
    flow.setFooter(
        [receiptNumber](int page, int count) {
            return PdfFooter{receiptNumber, u"Seite %1 / %2"_s.arg(page).arg(count)};
        },
        8);
    return flow.render(u"Wiegeschein "_s + receiptNumber);
}
