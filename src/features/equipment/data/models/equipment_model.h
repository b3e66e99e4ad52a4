#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One machine of the equipment stock: a record of equipment. Read leniently; the site is there
// only when the read expanded it. Where it stands (home yard, or one site from assignment start to
// end) is kept consistent by the form, not by the record. Compared by all fields in declaration
// order.
struct EquipmentModel {
    QString id;
    QString name;
    EquipmentCategory category = EquipmentCategory::sonstiges;
    QString identifier; // the equipment number
    EquipmentStatus status = EquipmentStatus::verfuegbar;
    bool isRentable = false;
    std::optional<double> dailyRentalRate; // a stored 0 counts as no rate
    QString currentSiteId;
    std::optional<ConstructionSiteModel> currentSite;
    bool isAtHomebase = false;
    std::optional<QDateTime> assignmentStart;
    std::optional<QDateTime> assignmentEnd;
    QString notes;
    QDateTime created;
    QDateTime updated;

    static EquipmentModel fromRecord(const pb::RecordModel &record);
    // The eleven writable keys: status as its wire text, no rate as 0, dates as yyyy-MM-dd or null.
    QJsonObject toJson() const;

    bool operator==(const EquipmentModel &) const = default;
};

// What the equipment form saves. The form keeps the rules (rate 0 unless rentable, no site at the
// home yard); the body writes what it is given.
struct EquipmentFormValues {
    QString name{};
    QString identifier{};
    EquipmentCategory category = EquipmentCategory::bagger;
    EquipmentStatus status = EquipmentStatus::verfuegbar;
    bool isRentable = false;
    double dailyRentalRate = 0;
    bool isAtHomebase = true;
    std::optional<QString> currentSiteId{};
    std::optional<QDate> assignmentStart{};
    std::optional<QDate> assignmentEnd{};
    std::optional<QString> notes{};

    bool operator==(const EquipmentFormValues &) const = default;
};

// The body of a create or an update: the eleven keys, absent values as null, dates as yyyy-MM-dd.
QJsonObject equipmentFormBody(const EquipmentFormValues &values);
