#include "features/weighing/services/weighing_receipt.h"

#include "core/pdf/pdf_flow.h"
#include "core/utils/number_format.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace
{

const QLocale &german()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::German, QLocale::Germany);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// A map value as plain text; nothing for a missing or null value.
QString plain(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return {};
    }
}

QString dateTime(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString())
        throw JsonTypeError(key, u"string"_s, value);
    QString text = value.toString();
    // The record server writes a blank where ISO 8601 has the "T".
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        throw FormatError(u"Ungültige Zeitangabe unter "_s + key + u": "_s + value.toString());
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
    if (text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString quantity(double value)
{
    return trimmedDecimals(value, 3);
}

void weighingSection(PdfFlow &flow, int number_, const QJsonObject &record)
{
    // A section stands on one page, its heading never apart from its rows.
    flow.beginKeepTogether();
    flow.rule();
    flow.text(QString::number(number_) + u". "_s + plain(record, u"material_name"_s), {14, true});
    flow.labelRow(u"Vorgang"_s, plain(record, u"direction"_s) == u"intake"_s ? u"Abladung / Annahme"_s
                                                                             : u"Beladung / Verkauf"_s);
    if (const QString eak = plain(record, u"eak_number"_s); !eak.isEmpty())
        flow.labelRow(u"AVV / EAK"_s, eak);
    if (const QString site = plain(record, u"construction_site"_s); !site.isEmpty())
        flow.labelRow(u"Baustelle"_s, site);
    if (plain(record, u"measurement_mode"_s) == u"quantity"_s) {
        flow.labelRow(u"Erfasste Menge"_s, quantity(requireJsonNumber(record, u"quantity"_s)) + u' ' +
                                               plain(record, u"quantity_unit"_s));
    } else {
        flow.labelRow(u"1. Fahrzeuggewicht"_s, weight(requireJsonNumber(record, u"weight_in"_s)) +
                                                   u"  ·  "_s + dateTime(record, u"weight_in_time"_s));
        flow.labelRow(u"2. Fahrzeuggewicht"_s, weight(requireJsonNumber(record, u"weight_out"_s)) +
                                                   u"  ·  "_s + dateTime(record, u"weight_out_time"_s));
        flow.labelRow(u"Material netto"_s, weight(requireJsonNumber(record, u"net_weight"_s)));
    }
    if (const QString notes = plain(record, u"notes"_s); !notes.isEmpty())
        flow.labelRow(u"Bemerkung"_s, notes);
    flow.space(8);
    flow.endKeepTogether();
}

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
    if (!offer.weighingCheckout)
        throw FormatError(u"Für diesen älteren Beleg ist kein gespeicherter Wiegeschein vorhanden."_s);
    const QJsonObject &map = *offer.weighingCheckout;

    const QDir fonts(fontDir.isEmpty() ? pdfFontDir() : fontDir);
    PdfFlow flow(PdfFonts::fromFiles(fonts.filePath(u"NotoSans-Regular.ttf"_s),
                                     fonts.filePath(u"NotoSans-Bold.ttf"_s)),
                 10, 36);

    const QString receiptNumber = plain(map, u"receipt_number"_s);

    flow.text(u"WIEGESCHEIN"_s, {24, true});
    flow.text(receiptNumber + u" • "_s + dateTime(map, u"created_at"_s));
    flow.space(18);
    flow.labelRow(u"Kennzeichen"_s, plain(map, u"number_plate"_s));
    if (const QJsonValue order = map.value(u"order_number"_s); !order.isUndefined() && !order.isNull())
        flow.labelRow(u"Auftrag"_s, plain(map, u"order_number"_s));
    flow.labelRow(u"Kunde"_s, plain(map, u"client_name"_s));
    flow.labelRow(u"Anschrift"_s, plain(map, u"client_address"_s));
    flow.space(14);

    const QJsonValue records = map.value(u"records"_s);
    if (!records.isArray())
        throw JsonTypeError(u"records"_s, u"array"_s, records);
    int index = 0;
    for (const auto &record : records.toArray()) {
        if (!record.isObject())
            throw JsonTypeError(u"records"_s, u"object"_s, record);
        weighingSection(flow, ++index, record.toObject());
    }

    const bool unbilled = plain(map, u"payment_status"_s) == u"unbilled"_s;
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
        const QStringList row{line.name, quantity(line.quantity) + u' ' + line.unitName,
                              formatCurrencyDe(line.unitPriceNet), trimmedDecimals(line.taxRate, 2) + u'%',
                              formatCurrencyDe(WeighingCalculation::lineNet(line))};
        rows.append(row);
    }
    flow.table({u"Material"_s, u"Menge"_s, u"Preis netto"_s, u"MwSt."_s, u"Summe netto"_s}, rows);
    flow.space(12);

    const QString method = plain(map, u"payment_method"_s);
    const double net = offer.totalNet.value_or(0);
    const double gross = offer.totalGross.value_or(0);
    flow.beginKeepTogether();
    flow.labelRow(u"Netto"_s, formatCurrencyDe(net));
    flow.labelRow(u"MwSt."_s, formatCurrencyDe(gross - net));
    flow.labelRow(u"Gesamtbetrag"_s, formatCurrencyDe(gross));
    flow.labelRow(u"Zahlungsart"_s, paymentText(method, unbilled));
    if (method == u"cash"_s) {
        flow.labelRow(u"Gegeben (simuliert)"_s, formatCurrencyDe(requireJsonNumber(map, u"cash_received"_s)));
        flow.labelRow(u"Rückgeld (simuliert)"_s, formatCurrencyDe(requireJsonNumber(map, u"change"_s)));
    }
    flow.space(30);
    flow.text(QString(25, u'_') + QString(18, u' ') + QString(25, u'_'), {10});
    flow.text(u"Unterschrift Fahrer/in"_s + QString(34, u' ') + u"Unterschrift Waage"_s, {9});
    flow.endKeepTogether();

    flow.setFooter(
        [receiptNumber](int page, int count) {
            return PdfFooter{receiptNumber, u"Seite %1 / %2"_s.arg(page).arg(count)};
        },
        8);
    return flow.render(u"Wiegeschein "_s + receiptNumber);
}
