#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One stop of a tour: a record of tour_steps. The site and container details are there only when
// the read expanded them (a stop written or ticked off comes back without). Compared by all
// fields in declaration order.
struct TourStepModel {
    QString id;
    QString tourId;
    QString siteId;
    // All six absent without an expanded site; with one, a missing text is empty and a missing
    // coordinate 0 (a site without a position lies at 0/0, not nowhere).
    std::optional<QString> siteName;
    std::optional<QString> siteCity;
    std::optional<QString> sitePostalCode;
    std::optional<QString> siteOrtsteil;
    std::optional<double> siteLatitude;
    std::optional<double> siteLongitude;
    TourStepAction action = TourStepAction::containerBringen;
    QString containerId; // empty: no container
    std::optional<QString> containerIdentifier;
    // Absent for an empty type text; a text that names no type reads as the default type.
    std::optional<ContainerStructureType> containerType;
    int orderIndex = 0;
    bool completed = false;
    std::optional<double> estimatedHours; // absent for 0 or less
    QString bookingId;                    // the booking that filed the stop; empty for one planned by hand
    QDateTime created;
    QDateTime updated;

    static TourStepModel fromRecord(const pb::RecordModel &record);
    // The writable keys but the booking (only the filing writes it); no estimate goes out as 0.
    QJsonObject toJson() const;

    // "C-12 zu Baustelle Nord bringen", "Container von Baustelle holen".
    QString actionDescription() const;
    // Only stops with a postal code and a container type can be priced.
    bool hasPricingData() const;

    bool operator==(const TourStepModel &) const = default;
};

// One vehicle's working day: a record of tours, with its stops when the read asked for them.
// The day is a calendar date from end to end, never a moment, so the same tours belong to a day
// whatever the workstation's time zone. Compared by all fields, the stops in order included.
struct TourModel {
    QString id;
    QString vehicleId;
    std::optional<VehicleModel> vehicle; // only when the read expanded it
    QDate date;                          // a blank or unreadable date reads as today
    TourStatus status = TourStatus::geplant;
    QString notes;
    QList<TourStepModel> steps;
    QDateTime created;
    QDateTime updated;

    static TourModel fromRecord(const pb::RecordModel &record, QList<TourStepModel> steps = {});
    // vehicle, date as yyyy-MM-dd, status, notes; stops, id and time stamps are not part of it.
    QJsonObject toJson() const;

    int completedStepsCount() const;
    // Ticked-off share of the stops from 0 to 1; 0 without stops.
    double progress() const;

    bool operator==(const TourModel &) const = default;
};

// What the tour form saves of the tour itself. Absent notes go out as null.
struct TourFormValues {
    QString vehicleId{};
    QDate date{};
    TourStatus status = TourStatus::geplant;
    std::optional<QString> notes{};

    bool operator==(const TourFormValues &) const = default;
};
QJsonObject tourFormBody(const TourFormValues &values);

// What the tour form saves of one stop; its place in the tour is given when it is written.
struct TourStepFormValues {
    QString siteId{};
    TourStepAction action = TourStepAction::containerBringen;
    std::optional<QString> containerId{}; // absent or empty: no container
    bool completed = false;
    std::optional<double> estimatedHours{}; // absent: written as 0

    bool operator==(const TourStepFormValues &) const = default;
};
QJsonObject tourStepFormBody(const QString &tourId, int orderIndex, const TourStepFormValues &values);
// A stop that a booking files into a tour, open, with its booking named.
struct BookingStop {
    QString bookingId;
    QString siteId;
    TourStepAction action = TourStepAction::containerBringen;
    QString containerId; // empty: none

    bool operator==(const BookingStop &) const = default;
};
// A new stop at orderIndex of the tour.
QJsonObject bookingStepCreateBody(const QString &tourId, int orderIndex, const BookingStop &stop);
// What a later save of the booking changes: site, action and container; with a tour, the stop
// also moves there at orderIndex. Estimate and tick stay as they are.
QJsonObject bookingStepUpdateBody(const BookingStop &stop,
                                  const std::optional<QString> &tourId = std::nullopt, int orderIndex = 0);
// The body that ticks a stop off or on: the flag alone.
QJsonObject tourStepCompletionBody(bool completed);
