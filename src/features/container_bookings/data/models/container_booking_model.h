#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "core/utils/shared_optional.h"
#include "features/containers/data/models/container_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/offer_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace pb
{
class RelatedModels;
}

// One order for a container: a record of container_bookings. Start and end are calendar dates
// from end to end (written yyyy-MM-dd, never shifted into another time zone); a blank or
// unreadable date reads as today. The client, site, container, vehicle and linked offers are there
// only when the read expanded them; the bookings of one list share them. Compared by all fields in
// declaration order.
struct ContainerBookingModel {
    QString id;
    QString clientId;
    SharedOptional<ClientModel> client;
    QString constructionSiteId; // empty: no site
    SharedOptional<ConstructionSiteModel> constructionSite;
    ContainerStructureType requestedContainerType = ContainerStructureType::m7;
    WasteType wasteType = WasteType::schutt;
    ContainerTransportAction transportAction = ContainerTransportAction::anstellen;
    QString assignedContainerId; // empty until accepted
    SharedOptional<ContainerModel> assignedContainer;
    QString vehicleId; // empty: no vehicle
    SharedOptional<VehicleModel> vehicle;
    QDate startDate;
    QDate endDate;
    std::optional<QString> preferredTimeStart; // "HH:mm"; absent for the empty text
    std::optional<QString> preferredTimeEnd;
    QString street;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    BookingStatus status = BookingStatus::pending;
    QString notes;      // shown to the client
    QString adminNotes; // internal
    // An expanded offer that cannot be read (broken lines) is left out rather than failing the list.
    QList<OfferModel> linkedOffers;
    QDateTime created;
    QDateTime updated;

    // With `related`, the expanded records shared by many bookings of one list are read once.
    static ContainerBookingModel fromRecord(const pb::RecordModel &record,
                                            pb::RelatedModels *related = nullptr);
    // The 21 writable keys: the form's keys plus assigned_container, status and the linked
    // offers' ids. The repository never sends it; its writes take ready-made bodies.
    QJsonObject toJson() const;

    // "M 7 (7 m³) - Bauschutt": the type's label, its volume and the waste's label.
    QString requestedContainerDescription() const;
    // "Straße 1, 12345 Ortsteil Stadt"; nothing trimmed.
    QString fullAddress() const;
    // "07:00 - 09:30", "??" for a missing side; absent without either time.
    std::optional<QString> timeWindowDisplay() const;
    // Days from start to end; the same day gives 0.
    int durationDays() const;
    // Whether a position was stored: 0/0 means none (no marker, nothing to copy).
    bool hasPosition() const { return latitude != 0 || longitude != 0; }
    bool hasInvoice() const;
    bool hasQuotation() const;
    bool hasOffers() const { return !linkedOffers.isEmpty(); }

    bool operator==(const ContainerBookingModel &) const = default;
};

// What the booking form saves, as the caller passes it: nothing is trimmed here. Absent or empty
// ids, absent times and absent notes go out as null; the status is never part of it (a new booking
// is made pending by the repository, a change leaves the stored status alone).
struct ContainerBookingFormValues {
    QString clientId{};
    std::optional<QString> constructionSiteId{};
    ContainerTransportAction transportAction = ContainerTransportAction::anstellen;
    ContainerStructureType requestedContainerType = ContainerStructureType::m7;
    WasteType wasteType = WasteType::schutt;
    QDate startDate{};
    QDate endDate{};
    std::optional<QTime> preferredTimeStart{};
    std::optional<QTime> preferredTimeEnd{};
    std::optional<QString> vehicleId{};
    QString street{};
    QString postalCode{};
    QString city{};
    QString ortsteil{};
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> notes{};
    std::optional<QString> adminNotes{};

    bool operator==(const ContainerBookingFormValues &) const = default;
};
// The body of a create or an update: the eighteen keys of the form.
QJsonObject containerBookingFormBody(const ContainerBookingFormValues &values);
// The body that files a new booking: the given form body, made pending.
QJsonObject containerBookingCreateBody(QJsonObject formBody);
// The body that accepts a booking with one container of the yard.
QJsonObject containerBookingAcceptBody(const QString &containerId);
// The body that declines a booking.
QJsonObject containerBookingDeclineBody();
// The body that points a booking to the site its filing made.
QJsonObject containerBookingSiteBody(const QString &siteId);
