#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The price of one unit of a material that the weighing station takes in or sells.
struct BulkGoodsPriceModel {
    QString id;
    QString name;
    QString eakNumber;
    BulkGoodsDirection direction = BulkGoodsDirection::intake;
    BulkGoodsCustomerType customerType = BulkGoodsCustomerType::business;
    QString unit;
    double price = 0;
    double taxRate = 19; // 19 unless the record holds a number
    QString flatRateGroup;
    double flatRateLimitKg = 0;
    QString category;
    QString cbmToTonRatio; // as the user typed it
    // The moment of reading when the record holds no date (hasValidFrom tells the two apart).
    QDateTime validFrom;
    bool hasValidFrom = false;
    QDateTime created;
    QDateTime updated;

    // Weighing records carry their material's price expanded; they are read with this too.
    static BulkGoodsPriceModel fromRecord(const pb::RecordModel &record);

    // "12.50 €/pro Tonne"
    QString priceDisplay() const;

    bool operator==(const BulkGoodsPriceModel &) const = default;
};

// What the bulk-goods price form saves, as the page read it. Enumerations as their wire strings;
// a field of the other direction that was never shown is an empty text.
struct BulkGoodsPriceFormValues {
    QString name{};
    QString eakNumber{};
    QString direction{};
    QString customerType{};
    QString unit{};
    double price = 0;
    double taxRate = 19;
    QString category{};
    QString cbmToTonRatio{};
    QDate validFrom{}; // invalid: no date, written as an empty text
    // The flat-rate tier of the price; the form never shows them, so absent ones are left out and
    // a save keeps what is stored.
    std::optional<QString> flatRateGroup{};
    std::optional<double> flatRateLimitKg{};
};

QJsonObject bulkGoodsPriceFormBody(const BulkGoodsPriceFormValues &values);
