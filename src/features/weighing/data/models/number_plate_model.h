#pragma once
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A known vehicle with its usual client and site: a record of number_plates. Compared by all
// fields in declaration order.
struct NumberPlateModel {
    QString id;
    QString numberPlate;
    std::optional<QString> client;
    std::optional<ClientModel> expandedClient;
    std::optional<QString> constructionSite;
    std::optional<ConstructionSiteModel> expandedConstructionSite;
    QDateTime created;
    QDateTime updated;

    static NumberPlateModel fromRecord(const pb::RecordModel &record);
    // The body of this plate (numberPlateBody).
    QJsonObject toJson() const;

    bool operator==(const NumberPlateModel &) const = default;
};

// A vehicle to remember: its plate as stored and its usual client and site.
struct NumberPlateValues {
    QString numberPlate{};
    std::optional<QString> client{};
    std::optional<QString> constructionSite{};
};

// number_plate always; client and construction_site only when given (an empty id too: no one).
QJsonObject numberPlateBody(const NumberPlateValues &values);
