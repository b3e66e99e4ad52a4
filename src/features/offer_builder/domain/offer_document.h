#pragma once
// The content of a quotation written in the offer builder: an ordered list of rows (priced
// positions, section headings, free texts), its JSON form (version 1), its totals and the check
// that runs before the offer is issued. Values only: every change builds a new document.
#include "features/shared/data/models/line_item_model.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// An area (no depth) or a volume that a position's quantity was computed from; metres.
struct OfferMeasurement {
    double length = 0;
    double width = 0;
    std::optional<double> depth{};

    double amount() const { return length * width * depth.value_or(1); }

    // Throws JsonTypeError when length or width is missing or no number, or depth neither a
    // number nor null.
    static OfferMeasurement fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const OfferMeasurement &) const = default;
};

// The internal costing of one row; kept beside the document, never inside it.
struct OfferCost {
    double unitCost = 0; // euro per unit
    double markup = 0;   // percent

    double suggestedPrice() const;

    // Throws JsonTypeError when unitCost is missing or no number, or markup neither a number
    // nor null (null and missing read as 0).
    static OfferCost fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const OfferCost &) const = default;
};

// The costings of a document by row id, as stored beside it. Reading throws JsonTypeError for an
// entry that is no object or no costing.
QMap<QString, OfferCost> offerCostsFromJson(const QJsonObject &json);
QJsonObject offerCostsJson(const QMap<QString, OfferCost> &costs);

// What copyWith may replace; kind and source are always kept.
struct OfferEntryChanges {
    std::optional<QString> id{};
    std::optional<QString> text{};
    std::optional<QString> unit{};
    std::optional<double> quantity{};
    std::optional<double> price{};
    bool clearPrice = false; // leaves the row unpriced whatever price says
    std::optional<double> taxRate{};
    std::optional<bool> optional{};
    std::optional<QList<OfferMeasurement>> measurements{};
};

// The kinds of rows; a row of any other kind read from a document is kept as it is.
namespace offer_kind
{
inline const QString position = QStringLiteral("position");
inline const QString section = QStringLiteral("section");
inline const QString text = QStringLiteral("text");
} // namespace offer_kind

struct OfferEntry {
    QString id;
    QString kind = offer_kind::position; // any unknown kind is kept and behaves like a text row
    QString text;
    QString unit;
    double quantity = 1;
    std::optional<double> price{}; // none: not priced yet
    double taxRate = 19;
    bool optional = false;           // on request: has its own amount, left out of every total
    std::optional<QString> source{}; // "articles:<id>" or "offer_blocks:<id>"
    QList<OfferMeasurement> measurements{};

    bool isPosition() const { return kind == offer_kind::position; }
    // Rounded quantity × price for a position (no price counts 0); 0 for any other kind.
    double net() const;
    // Rounded from the already rounded net.
    double tax() const;

    OfferEntry copyWith(const OfferEntryChanges &changes) const;

    // Missing or null keys take their defaults (a fresh id among them); a value of the wrong type
    // throws JsonTypeError. Only the JSON value true makes a row optional.
    static OfferEntry fromJson(const QJsonObject &json);
    // Every key, always, in the stored order.
    QJsonObject toJson() const;

    bool operator==(const OfferEntry &) const = default;
};

struct OfferDocument {
    static constexpr int version = 1;

    QList<OfferEntry> rows;

    // Throws FormatError "Unbekannte Angebotsversion" unless "version" is the number 1, and
    // JsonTypeError when any part has the wrong type; nothing of a refused document is kept.
    static OfferDocument fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Lines of an offer written before the builder: one position per line, with fresh ids.
    static OfferDocument fromLegacy(const QList<LineItemModel> &lineItems);

    // The same rows in the same order, each with a fresh id.
    OfferDocument instantiate() const;

    // The positions that count towards the totals, in document order.
    QList<OfferEntry> included() const;
    double net() const;
    double tax() const;
    double gross() const;
    // Sum of the included positions after the row at index up to the next section.
    double sectionNet(qsizetype index) const;
    // Why the document may not be issued; empty when it may.
    QStringList errors() const;

    bool operator==(const OfferDocument &) const = default;
};

// 16 lower-case hexadecimal digits from the system's secure random source.
QString newOfferRowId();
// Cents, halves away from zero, with 1e-7 cent added first so that 1.005 gives 1.01.
double offerMoney(double amount);
// A typed number: trimmed, "," read as ".", no thousands separators; none when unreadable.
std::optional<double> offerNumber(const QString &text);
