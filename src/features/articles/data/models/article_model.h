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

// The article form's fields as typed; the body trims the texts and reads the numbers.
struct ArticleFormValues {
    QString name{};
    QString description{};
    QString unitName{};
    QString unitPriceNet{};
    QString taxRate{};
    QString sortOrder{};
    QString category = wireString(ArticleCategory::sonstiges);
    bool isActive = true;
};

// The body of a create or an update: texts trimmed, a blank description null, numbers read
// with a comma or a point (an unreadable price 0, tax rate 19, sort order 0).
QJsonObject articleFormBody(const ArticleFormValues &values);
