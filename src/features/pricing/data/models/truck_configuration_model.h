#pragma once
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A truck class of truck_configurations: hourly rate, toll per kilometre and weights.
struct TruckConfigurationModel {
    QString id;
    QString name;
    QString identifier;
    double hourlyRate = 0;
    double payloadTons = 0;
    double totalWeightTons = 0;
    double mautPerKm = 0;
    QDateTime created;
    QDateTime updated;

    // Vehicle records carry their class expanded; they are read with this too.
    static TruckConfigurationModel fromRecord(const pb::RecordModel &record);

    // "86 €/Std.": the rate rounded to a whole number, halves away from zero.
    QString rateDisplay() const;
    // "0.35 €/km"
    QString mautDisplay() const;

    bool operator==(const TruckConfigurationModel &) const = default;
};

// What the truck configuration form saves, as the page read it; no payload is written as null.
struct TruckConfigurationFormValues {
    QString name{};
    QString identifier{};
    double hourlyRate = 0;
    std::optional<double> payloadTons{};
    double totalWeightTons = 0;
    double mautPerKm = 0;
};

QJsonObject truckConfigurationFormBody(const TruckConfigurationFormValues &values);
