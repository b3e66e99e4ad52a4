#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One article of the catalogue: a standard service or material with unit, net price, VAT rate
// and category. Read leniently; compared by all fields in declaration order.
struct ArticleModel {
    QString id;
    QString name;
    std::optional<QString> description; // an empty text reads as absent
    QString unitName;
    double unitPriceNet = 0;
    double taxRate = 0; // no default of 19 on reading
    ArticleCategory category = ArticleCategory::sonstiges;
    bool isActive = false;
    int sortOrder = 0;
    QDateTime created;
    QDateTime updated;

    static ArticleModel fromRecord(const pb::RecordModel &record);
    // name, description (null when absent), unit_name, unit_price_net, tax_rate, category
    // (wire string), is_active, sort_order.
    QJsonObject toJson() const;

    bool operator==(const ArticleModel &) const = default;
};
