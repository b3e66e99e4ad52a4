#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pb
{
class RelatedModels;
}

// One skip or roll-off container of the stock: a record of containers. It stands at the home
// yard (is_at_homebase, no site) or on one site; a record holding neither is shown as having no
// known place. The site is there only when the read expanded it. Compared by all fields in
// declaration order.
struct ContainerModel {
    QString id;
    QString identifier;
    ContainerStructureType containerType = ContainerStructureType::m7;
    std::optional<WasteType> wasteType; // absent: not set aside for one waste
    ContainerOwnership ownership = ContainerOwnership::company;
    QString currentSiteId;
    std::optional<ConstructionSiteModel> currentSite;
    bool isAtHomebase = false;
    QDateTime created;
    QDateTime updated;

    // related: the expanded site read once per list instead of once per container.
    static ContainerModel fromRecord(const pb::RecordModel &record, pb::RelatedModels *related = nullptr);
    // The writable keys as the container form sends them; no waste type as the empty text.
    QJsonObject toJson() const;

    // "7 m³"
    QString volumeDisplay() const { return ::volumeDisplay(containerType); }

    bool operator==(const ContainerModel &) const = default;
};

// Where one container stands, and nothing else of it: what counting containers by place needs,
// read with these two keys alone.
struct ContainerPlace {
    QString currentSiteId; // empty: on no site
    bool isAtHomebase = false;

    static ContainerPlace fromRecord(const pb::RecordModel &record);

    bool operator==(const ContainerPlace &) const = default;
};

// What the container form saves. A container at the home yard stands on no site: the body then
// clears the relation whatever site was chosen.
struct ContainerFormValues {
    QString identifier{};
    ContainerStructureType containerType = ContainerStructureType::m7;
    std::optional<WasteType> wasteType{};
    ContainerOwnership ownership = ContainerOwnership::company;
    bool isAtHomebase = true;
    QString currentSiteId{}; // empty: none

    bool operator==(const ContainerFormValues &) const = default;
};
// The save body: the keys of toJson(), with current_site as JSON null when there is no site.
QJsonObject containerFormBody(const ContainerFormValues &values);
// The body that brings a container back to the home yard, off any site.
QJsonObject containerAtHomebaseBody();
// The body that puts a container on a site, away from the home yard.
QJsonObject containerOnSiteBody(const QString &siteId);
