/*
 * Turns an offer's rows into JSON and back and works out its money. Reading goes from the document
 * down to rows and measurements through a few strict helpers: a missing or null key mostly gives a
 * default, a wrong type throws, and one bad part refuses the whole document. Writing puts null for
 * what is not set, so that it reads back as not set. Totals add up row amounts already rounded to
 * cents, and net, tax and gross count the same set of positions.
 */
#include "features/offer_builder/domain/offer_document.h"

#include "core/utils/random_id.h"
#include "features/shared/data/models/offer_model.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

// A key that is not in the object reads as undefined, so missing and stored null are one case for
// the readers below.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString textOr(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return fallback;
    if (!value.isString())
        throw JsonTypeError(key, u"string"_s, value);
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw JsonTypeError(key, u"string or null"_s, value);
    return value.toString();
}

std::optional<double> optionalNumber(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isDouble())
        throw JsonTypeError(key, u"number or null"_s, value);
    return value.toDouble();
}

QJsonArray arrayOrEmpty(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        throw JsonTypeError(key, u"array"_s, value);
    return value.toArray();
}

QJsonObject objectElement(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        throw JsonTypeError(key, u"object"_s, value);
    return value.toObject();
}

QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

bool isRealNumber(double value)
{
    return std::isfinite(value);
}

} // namespace

OfferMeasurement OfferMeasurement::fromJson(const QJsonObject &json)
{
    return {requireJsonNumber(json, u"length"_s), requireJsonNumber(json, u"width"_s),
            optionalNumber(json, u"depth"_s)};
}

QJsonObject OfferMeasurement::toJson() const
{
    return {{u"length"_s, length}, {u"width"_s, width}, {u"depth"_s, orNull(depth)}};
}

// Markup is a percentage on top of the cost: 80 at 25 percent gives 80 × 1.25 = 100.
double OfferCost::suggestedPrice() const
{
    return offerMoney(unitCost * (markup / 100 + 1));
}

OfferCost OfferCost::fromJson(const QJsonObject &json)
{
    return {requireJsonNumber(json, u"unitCost"_s), optionalNumber(json, u"markup"_s).value_or(0)};
}

QJsonObject OfferCost::toJson() const
{
    return {{u"unitCost"_s, unitCost}, {u"markup"_s, markup}};
}

QMap<QString, OfferCost> offerCostsFromJson(const QJsonObject &json)
{
    QMap<QString, OfferCost> costs;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().isObject())
            throw JsonTypeError(it.key(), u"object"_s, it.value());
        costs.insert(it.key(), OfferCost::fromJson(it.value().toObject()));
    }
    return costs;
}

QJsonObject offerCostsJson(const QMap<QString, OfferCost> &costs)
{
    QJsonObject json;
    for (auto it = costs.cbegin(); it != costs.cend(); ++it)
        json.insert(it.key(), it.value().toJson());
    return json;
}

// 2.5 units at 19.99 make 49.975, which rounds to 49.98. Optional positions get their amount here
// too; leaving them out is the work of included() and sectionNet().
double OfferEntry::net() const
{
    if (!isPosition())
        return 0;
    return offerMoney(quantity * price.value_or(0));
}

double OfferEntry::tax() const
{
    // With a net of 49.98 and 19 percent this is 9.4962, so 9.50.
    return offerMoney(net() * taxRate / 100);
}

OfferEntry OfferEntry::copyWith(const OfferEntryChanges &changes) const
{
    OfferEntry next = *this;
    if (changes.id)
        next.id = *changes.id;
    if (changes.text)
        next.text = *changes.text;
    if (changes.unit)
        next.unit = *changes.unit;
    if (changes.quantity)
        next.quantity = *changes.quantity;
    // An empty optional in the changes means keep, so taking a price away needs its own flag, and
    // that flag is looked at first.
    if (changes.clearPrice)
        next.price.reset();
    else if (changes.price)
        next.price = changes.price;
    if (changes.taxRate)
        next.taxRate = *changes.taxRate;
    if (changes.optional)
        next.optional = *changes.optional;
    if (changes.measurements)
        next.measurements = *changes.measurements;
    return next;
}

OfferEntry OfferEntry::fromJson(const QJsonObject &json)
{
    OfferEntry entry;
    const auto id = optionalText(json, u"id"_s);
    // Only a missing or null id is replaced; a stored one is kept, because the costings beside the
    // document are filed under it.
    entry.id = id ? *id : newOfferRowId();
    entry.kind = textOr(json, u"kind"_s, offer_kind::position);
    entry.text = textOr(json, u"text"_s, {});
    entry.unit = textOr(json, u"unit"_s, {});
    entry.quantity = optionalNumber(json, u"quantity"_s).value_or(1);
    entry.price = optionalNumber(json, u"price"_s);
    entry.taxRate = optionalNumber(json, u"taxRate"_s).value_or(19);
    // A comparison, not a typed read: 1 or the text "true" gives false here and does not throw.
    entry.optional = json.value(u"optional"_s) == QJsonValue(true);
    entry.source = optionalText(json, u"source"_s);
    for (const QJsonValue &item : arrayOrEmpty(json, u"measurements"_s))
        entry.measurements.append(OfferMeasurement::fromJson(objectElement(item, u"measurements"_s)));
    return entry;
}

QJsonObject OfferEntry::toJson() const
{
    QJsonArray stored;
    for (const auto &measurement : measurements)
        stored.append(measurement.toJson());
    return {{u"id"_s, id},
            {u"kind"_s, kind},
            {u"text"_s, text},
            {u"unit"_s, unit},
            {u"quantity"_s, quantity},
            {u"price"_s, orNull(price)},
            {u"taxRate"_s, taxRate},
            {u"optional"_s, optional},
            {u"source"_s, orNull(source)},
            {u"measurements"_s, stored}};
}

OfferDocument OfferDocument::fromJson(const QJsonObject &json)
{
    const QJsonValue stored = json.value(u"version"_s);
    // Checked before the rows are looked at. 1.0 passes, as the value is compared as a double; a
    // missing version or the text "1" does not.
    if (!stored.isDouble() || stored.toDouble() != version)
        throw FormatError(u"Unbekannte Angebotsversion"_s);
    OfferDocument document;
    for (const QJsonValue &row : arrayOrEmpty(json, u"rows"_s))
        document.rows.append(OfferEntry::fromJson(objectElement(row, u"rows"_s)));
    return document;
}

QJsonObject OfferDocument::toJson() const
{
    QJsonArray stored;
    for (const auto &row : rows)
        stored.append(row.toJson());
    return {{u"version"_s, version}, {u"rows"_s, stored}};
}

OfferDocument OfferDocument::fromLegacy(const QList<LineItemModel> &lineItems)
{
    OfferDocument document;
    for (const auto &line : lineItems) {
        OfferEntry entry;
        entry.id = newOfferRowId();
        // An empty description counts like none, so the row falls back to the name. The kind stays
        // at its default, position, which makes these lines count in the totals.
        entry.text = line.description && !line.description->isEmpty() ? *line.description : line.name;
        entry.unit = line.unitName;
        entry.quantity = line.quantity;
        entry.price = line.unitPriceNet;
        entry.taxRate = line.taxRate;
        document.rows.append(entry);
    }
    return document;
}

// Keeping the order matters: the builder's carriedCostings pairs old and new rows by place, since
// the ids no longer match.
OfferDocument OfferDocument::instantiate() const
{
    OfferDocument copy = *this;
    for (auto &row : copy.rows)
        row.id = newOfferRowId();
    return copy;
}

QList<OfferEntry> OfferDocument::included() const
{
    QList<OfferEntry> counted;
    for (const auto &row : rows)
        if (row.isPosition() && !row.optional)
            counted.append(row);
    return counted;
}

double OfferDocument::net() const
{
    double sum = 0;
    for (const auto &row : included())
        sum += row.net();
    return offerMoney(sum);
}

double OfferDocument::tax() const
{
    // Sums tax already rounded per row, which can differ from tax on the net total: two rows of
    // 0.03 at 19 percent give 0.01 each, so 0.02, while 19 percent of 0.06 would be 0.01.
    double sum = 0;
    for (const auto &row : included())
        sum += row.tax();
    return offerMoney(sum);
}

double OfferDocument::gross() const
{
    return offerMoney(net() + tax());
}

double OfferDocument::sectionNet(qsizetype index) const
{
    double sum = 0;
    // An index of -1 gives the positions before the first section, and a lower one is raised to
    // the same start. An index at or past the last row gives 0.
    for (qsizetype i = std::max<qsizetype>(index + 1, 0); i < rows.size(); ++i) {
        const auto &row = rows.at(i);
        if (row.kind == offer_kind::section)
            break;
        if (row.isPosition() && !row.optional)
            sum += row.net();
    }
    return offerMoney(sum);
}

// Looks at optional positions as well, so a row outside the totals can still stop the offer.
// Numbers in the messages are places in the whole list, from 1: a position after one heading is
// reported as 2.
QStringList OfferDocument::errors() const
{
    QStringList found;
    if (included().isEmpty())
        found.append(u"Mindestens eine enthaltene Position hinzufügen."_s);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &row = rows.at(i);
        const QString n = QString::number(i + 1);
        if (row.text.trimmed().isEmpty())
            found.append(u"Zeile %1: Text fehlt."_s.arg(n));
        if (!row.isPosition())
            continue;
        // NaN is neither below nor equal to 0, so the comparison alone would let it through; the
        // finite check catches it and infinity.
        if (!isRealNumber(row.quantity) || row.quantity <= 0)
            found.append(u"Position %1: Menge muss größer als 0 sein."_s.arg(n));
        if (row.unit.trimmed().isEmpty())
            found.append(u"Position %1: Einheit fehlt."_s.arg(n));
        if (!row.price || !isRealNumber(*row.price) || *row.price < 0)
            found.append(u"Position %1: Preis fehlt oder ist ungültig."_s.arg(n));
        if (!isRealNumber(row.taxRate) || row.taxRate < 0 || row.taxRate > 100)
            found.append(u"Position %1: Steuersatz ist ungültig."_s.arg(n));
    }
    return found;
}

QString newOfferRowId()
{
    return randomHex(16);
}

// 1.005 × 100 is held as a little less than 100.5 and would round down to 100; the small addition
// lifts it over the half.
double offerMoney(double amount)
{
    return std::round(amount * 100 + 1e-7) / 100;
}

std::optional<double> offerNumber(const QString &text)
{
    static const QRegularExpression decimal(u"^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"_s);
    QString normalised = text.trimmed();
    normalised.replace(u',', u'.');
    if (!decimal.match(normalised).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
