#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A stored JSON value of the wrong type: names the key and the type it must have.
class JsonTypeError : public std::invalid_argument
{
public:
    JsonTypeError(const QString &key, const QString &expected, const QJsonValue &found);

    QString key() const { return m_key; }
    QString expected() const { return m_expected; }

private:
    QString m_key;
    QString m_expected;
};

// The value under a key of a stored JSON object, which must have that type, else JsonTypeError.
QString requireJsonString(const QJsonObject &json, const QString &key);
double requireJsonNumber(const QJsonObject &json, const QString &key);

// What copyWith may replace; a field left out keeps its value.
struct LineItemChanges {
    std::optional<QString> name{};
    std::optional<double> quantity{};
    std::optional<QString> unitName{};
    std::optional<double> unitPriceNet{};
};

// One line of a business document. Kept inside records as a JSON object with camelCase keys;
// amounts are never rounded here, only where they are shown.
struct LineItemModel {
    QString name;
    std::optional<QString> description;
    double quantity = 0;
    QString unitName;
    double unitPriceNet = 0; // may be 0 or negative (deductions)
    double taxRate = 19;     // percent

    // Throws JsonTypeError when name or unitName is no string, quantity or unitPriceNet no
    // number, description neither string nor null, or taxRate present and neither number nor
    // null. A missing or null taxRate reads as 19; other keys are ignored.
    static LineItemModel fromJson(const QJsonObject &json);
    // The six keys; description null when absent.
    QJsonObject toJson() const;
    // The line object of the invoicing service.
    QJsonObject toInvoiceNinjaJson() const;

    // Description and VAT rate are always carried over.
    LineItemModel copyWith(const LineItemChanges &changes = {}) const;

    // (quantity × unit price) × (rate / 100 + 1), in that order, unrounded.
    double totalGross() const { return (quantity * unitPriceNet) * (taxRate / 100 + 1); }

    bool operator==(const LineItemModel &) const = default;
};

namespace line_items
{

// Net and gross sums over the lines, unrounded.
double netSum(const QList<LineItemModel> &lines);
double grossSum(const QList<LineItemModel> &lines);

} // namespace line_items
