/*
 * Turns two vehicle weights into a net weight and a direction, and a price list into document
 * lines with their amounts. Weights are compared and subtracted as whole kilograms but held in
 * tonnes. A weighing passes from the constructor through availablePrices, which narrows the list,
 * and effectivePrice, which may swap in a flat-rate tier, to lineItem; the line's amounts are then
 * rounded to cents and summed by totals. Unit and plate texts are reduced to one spelling before
 * they are compared. What the rules refuse is thrown as a WeighingFormatError.
 */
#include "features/weighing/domain/weighing_calculation.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

const QString &invalidWeightMessage()
{
    static const QString text = u"Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben."_s;
    return text;
}
const QString &priceMismatchMessage()
{
    static const QString text = u"Der Materialpreis passt nicht zur ermittelten Wiegung."_s;
    return text;
}
const QString &invalidQuantityMessage()
{
    static const QString text = u"Bitte eine gültige Menge und einen gültigen Materialpreis eingeben."_s;
    return text;
}

// The result is a whole number held in a double, so two weights can be compared exactly: 12.3404 t
// and 12.34 t both give 12340.
double wholeKilograms(double tons)
{
    return std::round(tons * 1000);
}

// A price of zero is usable; negative, infinite and not-a-number prices are not.
bool usablePrice(double price)
{
    return std::isfinite(price) && price >= 0;
}

bool sameDirection(BulkGoodsDirection price, WeighingDirection weighing)
{
    // the two sets share their value names
    return enumName(price) == enumName(weighing);
}

// The unit text as both unit readers see it: lower case, trimmed, one leading "pro" and the white
// space after it dropped.
QString unitWord(const QString &unit)
{
    QString word = unit.trimmed().toLower();
    // The blank after "pro" is required, so a word that merely starts with these letters stays
    // whole. "Pro  Tonne" becomes "pro  tonne", start moves from 4 to 5, and "tonne" remains.
    // Trimming first ensures that something follows the blank.
    if (word.size() > 3 && word.startsWith(u"pro") && word.at(3).isSpace()) {
        qsizetype start = 4;
        while (start < word.size() && word.at(start).isSpace())
            ++start;
        word.remove(0, start);
    }
    return word;
}

std::optional<QString> weightWord(const QString &word)
{
    if (word == u"t"_s || word == u"to"_s || word == u"tonne"_s || word == u"tonnen"_s)
        return u"t"_s;
    if (word == u"kg"_s || word == u"kilogramm"_s)
        return u"kg"_s;
    return std::nullopt;
}

// A price without a stored start counts as valid since ever.
bool startsLater(const BulkGoodsPriceModel &a, const BulkGoodsPriceModel &b)
{
    // Two prices without a start are equal here: neither starts later, and the caller has to break
    // the tie.
    if (!a.hasValidFrom)
        return false;
    if (!b.hasValidFrom)
        return true;
    return a.validFrom > b.validFrom;
}

QString weightText(double tons)
{
    return QString::number(tons, 'f', 3);
}

} // namespace

// m_message is declared before m_utf8 and so is initialised first; the bytes are made from the
// member, not from the moved parameter. Swapping the declarations would break this. The bytes are
// stored because what() hands out a pointer into them.
WeighingFormatError::WeighingFormatError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

WeighingCalculation::WeighingCalculation(double firstTons, double secondTons)
{
    validateWeight(firstTons);
    validateWeight(secondTons);
    const double firstKg = wholeKilograms(firstTons);
    const double secondKg = wholeKilograms(secondTons);
    // Compared after rounding, so 12.0001 t and 12.0004 t are refused as equal: both are 12000 kg.
    if (firstKg == secondKg)
        throw WeighingFormatError(u"Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen."_s);
    m_first = firstKg / 1000;
    m_second = secondKg / 1000;
    // Subtracting whole kilograms keeps the binary residue of a tonne subtraction out of the net.
    // In at 18.5 and out at 12.34 gives 18500 - 12340 = 6160 kg, so 6.16 t, and intake because the
    // vehicle left lighter.
    m_net = std::abs(firstKg - secondKg) / 1000;
    m_direction = secondKg < firstKg ? WeighingDirection::intake : WeighingDirection::sale;
}

double WeighingCalculation::money(double amount)
{
    return std::round(amount * 100) / 100;
}

// The kilogram check is not covered by the check above zero: 0.0004 t is positive but rounds to 0
// kg and is refused.
void WeighingCalculation::validateWeight(double tons)
{
    // written so that not-a-number fails every comparison into the refusal
    if (!(std::isfinite(tons) && tons > 0 && tons <= 1'000'000 && wholeKilograms(tons) >= 1))
        throw WeighingFormatError(invalidWeightMessage());
}

double WeighingCalculation::roundToKilograms(double tons)
{
    return wholeKilograms(tons) / 1000;
}

QString WeighingCalculation::plateKey(const QString &plate)
{
    // Upper case comes first because the filter below knows capitals only. "b-ab 123" gives
    // "BAB123"; a text without a kept character gives an empty key.
    const QString upper = plate.toUpper();
    QString key;
    key.reserve(upper.size());
    for (const QChar c : upper) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'Ä' || u == u'Ö' || u == u'Ü')
            key.append(c);
    }
    return key;
}

QString WeighingCalculation::normalizePlate(const QString &plate)
{
    return plate.toUpper().simplified();
}

std::optional<QString> WeighingCalculation::weightUnit(const QString &unit)
{
    return weightWord(unitWord(unit));
}

// The spellings returned here are compared literally in lineItem, quantityLine and quantityPrices
// and become the unit on the line, so a change here has to be made there too.
std::optional<QString> WeighingCalculation::billingUnit(const QString &unit)
{
    const QString word = unitWord(unit);
    if (auto weight = weightWord(word))
        return weight;
    if (word == u"cbm"_s || word == u"m3"_s || word == u"m³"_s)
        return u"m³"_s;
    if (word == u"pauschal"_s || word == u"pauschale"_s)
        return u"pauschal"_s;
    if (word == u"stück"_s || word == u"st"_s || word == u"stk"_s || word == u"st."_s)
        return u"Stück"_s;
    return std::nullopt;
}

BulkGoodsCustomerType WeighingCalculation::customerType(const ClientModel &client)
{
    // A price group on the client outranks the company flag; any group other than privat counts as
    // business.
    if (client.priceGroup)
        return *client.priceGroup == PriceGroup::privat ? BulkGoodsCustomerType::private_
                                                        : BulkGoodsCustomerType::business;
    return client.isCompany ? BulkGoodsCustomerType::business : BulkGoodsCustomerType::private_;
}

QList<BulkGoodsPriceModel> WeighingCalculation::availablePrices(const QList<BulkGoodsPriceModel> &prices,
                                                                const ClientModel &client,
                                                                WeighingDirection direction,
                                                                const QDateTime &time)
{
    const QDate day = time.toLocalTime().date();
    const BulkGoodsCustomerType customer = customerType(client);
    const BulkGoodsDirection priceDirection =
        direction == WeighingDirection::intake ? BulkGoodsDirection::intake : BulkGoodsDirection::sale;

    // pointers into the given list; the models are copied once, at the end
    QList<const BulkGoodsPriceModel *> kept;
    // Maps each key to its position in kept, so a better price replaces the held one in place.
    QHash<QString, qsizetype> byKey;
    for (const auto &price : prices) {
        if (price.direction != priceDirection || price.customerType != customer || !usablePrice(price.price))
            continue;
        // the date as stored: a start written for a day counts from that day's local midnight
        if (price.hasValidFrom && price.validFrom.date() > day)
            continue;
        const auto unit = billingUnit(price.unit);
        if (!unit)
            continue;
        // Name and unit are normalised, the waste code is taken as stored. "Kies " per "to" and
        // "kies" per "t" compete for one place if their codes agree; the same material per "kg"
        // keeps its own.
        const QString key = price.name.trimmed().toLower() + u'|' + price.eakNumber + u'|' + *unit;
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, kept.size());
            kept.append(&price);
            continue;
        }
        const BulkGoodsPriceModel *&held = kept[*found];
        // The later start wins; if neither starts later, the smaller id does, so the winner does
        // not depend on the order of the list. Prices that are not yet valid were skipped above
        // and cannot push out the current one.
        if (startsLater(price, *held) || (!startsLater(*held, price) && price.id < held->id))
            held = &price;
    }
    // Stable, so prices of one name, say one per t and one per m³, keep the order in which their
    // keys first appeared.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const BulkGoodsPriceModel *a, const BulkGoodsPriceModel *b) { return a->name < b->name; });
    QList<BulkGoodsPriceModel> available;
    available.reserve(kept.size());
    for (const auto *price : std::as_const(kept))
        available.append(*price);
    return available;
}

BulkGoodsPriceModel WeighingCalculation::effectivePrice(const BulkGoodsPriceModel &price,
                                                        const QList<BulkGoodsPriceModel> &prices,
                                                        double netTons)
{
    if (price.flatRateGroup.isEmpty())
        return price;
    // With tiers up to 500 and 1000 kg, a net of 0.7 t is 700 kg and takes the 1000 tier, even if
    // the 500 one was chosen. The limit itself is included: 500 kg still takes the 500 tier. Start
    // dates and price values are not checked here, so the list should come from availablePrices.
    const double kilograms = wholeKilograms(netTons);
    const BulkGoodsPriceModel *smallest = nullptr;
    for (const auto &candidate : prices) {
        if (candidate.flatRateGroup != price.flatRateGroup || candidate.direction != price.direction ||
            candidate.customerType != price.customerType)
            continue;
        if (!(candidate.flatRateLimitKg > 0 && kilograms <= candidate.flatRateLimitKg))
            continue;
        // of two tiers with one limit the first listed wins
        if (!smallest || candidate.flatRateLimitKg < smallest->flatRateLimitKg)
            smallest = &candidate;
    }
    if (smallest)
        return *smallest;
    // Reached only when no tier covers the weight. A chosen group member without a limit then
    // applies itself; one with a limit is refused.
    if (!(price.flatRateLimitKg > 0))
        return price;
    throw WeighingFormatError(
        u"Die gewogene Menge überschreitet die Pauschale. Bitte den Tonnenpreis auswählen."_s);
}

LineItemModel WeighingCalculation::lineItem(const WeighingCalculation &calculation,
                                            const BulkGoodsPriceModel &price, const QString &plate,
                                            std::optional<double> quantity)
{
    const auto unit = billingUnit(price.unit);
    if (!unit || !sameDirection(price.direction, calculation.direction()) || !usablePrice(price.price))
        throw WeighingFormatError(priceMismatchMessage());

    const bool intake = calculation.direction() == WeighingDirection::intake;
    const QString description = (intake ? u"Abladung / Annahme"_s : u"Beladung / Verkauf"_s) +
                                u"; Kennzeichen: "_s + plate + u"; Einfahrt: "_s +
                                weightText(calculation.firstWeight()) + u" t; Ausfahrt: "_s +
                                weightText(calculation.secondWeight()) + u" t; Netto: "_s +
                                weightText(calculation.netWeight()) + u" t"_s;

    // A net of 6.16 t is billed as 6.16 per t, as 6160 per kg and as 1 for a flat rate. The
    // quantity argument is read only in the last branch.
    double billed = 0;
    if (*unit == u"t"_s) {
        billed = calculation.netWeight();
    } else if (*unit == u"kg"_s) {
        billed = wholeKilograms(calculation.netWeight()); // whole kilograms, without the division's noise
    } else if (*unit == u"pauschal"_s) {
        billed = 1;
    } else {
        if (!quantity)
            throw WeighingFormatError(invalidQuantityMessage());
        // quantityLine is called for its checks on quantity and tax rate; only its quantity is
        // used, since the line here carries the weighing's description.
        billed = quantityLine(price, *quantity).quantity;
    }
    return LineItemModel{price.name, description, billed, *unit, price.price, price.taxRate};
}

LineItemModel WeighingCalculation::quantityLine(const BulkGoodsPriceModel &price, double quantity)
{
    // A flat rate is billed as 1 whatever quantity is given, yet the quantity must still pass the
    // range check. The line carries no description because there is no weighing to describe.
    const auto unit = billingUnit(price.unit);
    const bool quantityOk = std::isfinite(quantity) && quantity > 0 && quantity <= 1'000'000;
    const bool taxOk = std::isfinite(price.taxRate) && price.taxRate >= 0 && price.taxRate <= 100;
    if (!unit || !quantityOk || !usablePrice(price.price) || !taxOk)
        throw WeighingFormatError(invalidQuantityMessage());
    return LineItemModel{price.name, std::nullopt, *unit == u"pauschal"_s ? 1.0 : quantity,
                         *unit,      price.price,  price.taxRate};
}

double WeighingCalculation::lineNet(const LineItemModel &line)
{
    return money(line.quantity * line.unitPriceNet);
}

double WeighingCalculation::lineTax(const LineItemModel &line)
{
    // The tax rate is a percentage. 6.16 at 12.35 is 76.076, so the net is 76.08; 19 % of that is
    // 14.4552, so the tax is 14.46 and the gross 90.54.
    return money(lineNet(line) * line.taxRate / 100.0);
}

double WeighingCalculation::lineGross(const LineItemModel &line)
{
    return lineNet(line) + lineTax(line);
}

WeighingCalculation::Totals WeighingCalculation::totals(const QList<LineItemModel> &lines)
{
    // Rounding per line can differ from rounding the sum: two lines of 0.03 net at 19 % carry 0.01
    // tax each, so 0.02, while 19 % of 0.06 would round to 0.01.
    double net = 0;
    double tax = 0;
    for (const auto &line : lines) {
        net += lineNet(line);
        tax += lineTax(line);
    }
    Totals sums{money(net), money(tax), 0};
    // The gross is built from the two rounded sums so that the three figures add up; the last
    // rounding removes the residue of the addition.
    sums.gross = money(sums.net + sums.tax);
    return sums;
}
