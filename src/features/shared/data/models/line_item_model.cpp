/*
 * Reads invoice lines from JSON strictly and writes them in two shapes. fromJson() throws
 * JsonTypeError at the first key with an unexpected type, so no half-read line gets out. toJson()
 * writes the keys fromJson() reads, while toInvoiceNinjaJson() uses other key names and is not
 * read back here. The sums at the end work on whole lists.
 */
#include "features/shared/data/models/line_item_model.h"

using namespace Qt::StringLiterals;

namespace
{

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"bool"_s;
    case QJsonValue::Double:
        return u"number"_s;
    case QJsonValue::String:
        return u"string"_s;
    case QJsonValue::Array:
        return u"array"_s;
    case QJsonValue::Object:
        return u"object"_s;
    case QJsonValue::Undefined:
        // QJsonObject::value() gives Undefined for a key that is not there, hence "missing" below.
        break;
    }
    return u"missing"_s;
}

} // namespace

// The text is stored as UTF-8, so what() has to be read as UTF-8 to keep the German quotes. A
// quantity sent as "3" reads: Typfehler bei „quantity“: erwartet number, gefunden string.
JsonTypeError::JsonTypeError(const QString &key, const QString &expected, const QJsonValue &found)
    : std::invalid_argument(
          QString(u"Typfehler bei „%1“: erwartet %2, gefunden %3"_s.arg(key, expected, typeName(found)))
              .toStdString()),
      m_key(key), m_expected(expected)
{
}

QString requireJsonString(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // A missing key and a null fail here just like a wrong type; an empty string passes.
    if (!value.isString())
        throw JsonTypeError(key, u"string"_s, value);
    return value.toString();
}

double requireJsonNumber(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // Texts are not converted: "5" throws, 5 passes.
    if (!value.isDouble())
        throw JsonTypeError(key, u"number"_s, value);
    return value.toDouble();
}

LineItemModel LineItemModel::fromJson(const QJsonObject &json)
{
    LineItemModel line;
    line.name = requireJsonString(json, u"name"_s);
    // Null and a missing key both leave the description absent; any other non-text throws.
    const QJsonValue description = json.value(u"description"_s);
    if (description.isString())
        line.description = description.toString();
    else if (!description.isNull() && !description.isUndefined())
        throw JsonTypeError(u"description"_s, u"string or null"_s, description);
    line.quantity = requireJsonNumber(json, u"quantity"_s);
    line.unitName = requireJsonString(json, u"unitName"_s);
    line.unitPriceNet = requireJsonNumber(json, u"unitPriceNet"_s);
    // Only null or a missing key gives 19; an explicit 0 is a number and stays 0.
    const QJsonValue taxRate = json.value(u"taxRate"_s);
    if (taxRate.isDouble())
        line.taxRate = taxRate.toDouble();
    else if (taxRate.isNull() || taxRate.isUndefined())
        line.taxRate = 19;
    else
        throw JsonTypeError(u"taxRate"_s, u"number or null"_s, taxRate);
    return line;
}

QJsonObject LineItemModel::toJson() const
{
    return QJsonObject{
        {u"name"_s, name},
        {u"description"_s, description ? QJsonValue(*description) : QJsonValue(QJsonValue::Null)},
        {u"quantity"_s, quantity},
        {u"unitName"_s, unitName},
        {u"unitPriceNet"_s, unitPriceNet},
        {u"taxRate"_s, taxRate},
    };
}

QJsonObject LineItemModel::toInvoiceNinjaJson() const
{
    // An absent description becomes an empty text here, not null, and type_id is a text, not a
    // number.
    return QJsonObject{
        {u"product_key"_s, name},     {u"notes"_s, description.value_or(QString())},
        {u"quantity"_s, quantity},    {u"cost"_s, unitPriceNet},
        {u"tax_name1"_s, u"MwSt."_s}, {u"tax_rate1"_s, taxRate},
        {u"type_id"_s, u"1"_s},
    };
}

// Only present changes replace a value, so an empty name does overwrite. description and taxRate
// are carried over from this line.
LineItemModel LineItemModel::copyWith(const LineItemChanges &changes) const
{
    LineItemModel line = *this;
    if (changes.name)
        line.name = *changes.name;
    if (changes.quantity)
        line.quantity = *changes.quantity;
    if (changes.unitName)
        line.unitName = *changes.unitName;
    if (changes.unitPriceNet)
        line.unitPriceNet = *changes.unitPriceNet;
    return line;
}

namespace line_items
{

// Nothing is rounded: 2 × 10.5 and 1 × 4 give 25, an empty list 0.
double netSum(const QList<LineItemModel> &lines)
{
    double sum = 0;
    for (const auto &line : lines)
        sum += line.quantity * line.unitPriceNet;
    return sum;
}

// Adds up each line's own gross total, since tax rates may differ from line to line and netSum()
// does not keep them apart.
double grossSum(const QList<LineItemModel> &lines)
{
    double sum = 0;
    for (const auto &line : lines)
        sum += line.totalGross();
    return sum;
}

} // namespace line_items
