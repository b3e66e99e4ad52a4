#pragma once
#include "core/pocketbase/record_model.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A reusable template of a whole offer or of one section: one record of offer_templates.
// Read leniently.
struct OfferTemplateModel {
    QString id;
    QString name;
    QString description; // searched, never shown
    QString category;
    // A whole offer also brings its introduction and closing text; a section only rows.
    bool wholeOffer = false;
    // The rows in the builder's document form; none when the stored value is no object.
    std::optional<QJsonObject> document;
    QString introduction;
    QString remark;
    bool active = false;
    QString author;

    static OfferTemplateModel fromRecord(const pb::RecordModel &record);
    // Every key but id: the template body with the model's activity, description and category.
    QJsonObject toJson() const;

    bool operator==(const OfferTemplateModel &) const = default;
};

// What "Als Vorlage speichern" keeps.
struct OfferTemplateValues {
    QString name{};
    bool wholeOffer = true;
    QJsonObject document{};
    QString introduction{};
    QString remark{};
    QString author{}; // a user id
};

// The body of a new template, active from the start.
QJsonObject offerTemplateBody(const OfferTemplateValues &values);
