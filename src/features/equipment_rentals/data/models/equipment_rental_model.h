#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/offer_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A client's request to hire one machine of a category for a period: a record of
// equipment_rentals. The period is two calendar dates from end to end, never moments, so a rental
// lasts the same days in every time zone and across a clock change. Client, equipment, site and
// linked documents are there only when the read expanded them. Compared by all fields in
// declaration order.
struct EquipmentRentalModel {
    QString id;
    QString clientId;
    std::optional<ClientModel> client;
    QString equipmentId; // empty until approved
    std::optional<EquipmentModel> equipment;
    EquipmentCategory requestedCategory = EquipmentCategory::sonstiges;
    QString constructionSiteId;
    std::optional<ConstructionSiteModel> constructionSite;
    QDate startDate; // a blank or unreadable date reads as today
    QDate endDate;
    std::optional<double> dailyRate; // a stored 0 counts as no rate
    QString street;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    RentalStatus status = RentalStatus::pending;
    QString notes;
    QString adminNotes;
    QList<OfferModel> linkedOffers;
    QDateTime created;
    QDateTime updated;

    static EquipmentRentalModel fromRecord(const pb::RecordModel &record);
    // The record's writable keys with the linked offers as ids; dates as yyyy-MM-dd, no rate as 0.
    QJsonObject toJson() const;

    // Calendar days from the start to the end date (1st to 3rd: 2). Never below 0: a period whose
    // end lies before its start (an old record) counts as no days.
    int durationDays() const;
    // Rate times days, unrounded; absent without a rate.
    std::optional<double> totalCost() const;
    // "Street, PLZ [Ortsteil ]City".
    QString fullAddress() const;
    bool hasInvoice() const;
    bool hasQuotation() const;
    bool hasOffers() const { return !linkedOffers.isEmpty(); }

    bool operator==(const EquipmentRentalModel &) const = default;
};

// What the rental form saves. Status, equipment and linked documents are not part of it, so an
// update leaves them as they are.
struct EquipmentRentalFormValues {
    QString clientId{};
    std::optional<QString> constructionSiteId{};
    EquipmentCategory requestedCategory = EquipmentCategory::bagger;
    QDate startDate{};
    QDate endDate{};
    double dailyRate = 0; // 0: no rate
    QString street{};
    QString postalCode{};
    QString city{};
    QString ortsteil{};
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> notes{};
    std::optional<QString> adminNotes{};

    bool operator==(const EquipmentRentalFormValues &) const = default;
};

// The body of a create or an update: the fourteen form keys, absent values as null.
QJsonObject equipmentRentalFormBody(const EquipmentRentalFormValues &values);
// The body that files a new rental: the given form body, made pending whatever status it held.
QJsonObject equipmentRentalCreateBody(QJsonObject formBody);
// The body of a status change: the status alone, and the assigned equipment on approval.
QJsonObject rentalStatusBody(RentalStatus status, const std::optional<QString> &equipmentId = std::nullopt);
