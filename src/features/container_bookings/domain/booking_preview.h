#pragma once
// What the booking form shows beside its fields while a booking is typed: the price it would cost
// and the stops its vehicle already has that day. Pure: computed from the form's values and the
// lists the form holds.
#include "core/constants/enums.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/tours/data/models/tour_model.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <variant>

struct BookingPriceInput {
    QString postalCode{};
    QString city{};
    QString ortsteil{};
    ContainerStructureType containerType = ContainerStructureType::m7;
    ContainerTransportAction action = ContainerTransportAction::anstellen;
    QString vehicleId{}; // empty: none chosen
};

// A place price matched the address.
struct LocationPricing {
    LocationPriceModel place;
    double price = 0;
    double toll = 0;
    double total() const { return price + toll; }
    bool operator==(const LocationPricing &) const = default;
};
// No place matched; the chosen vehicle's truck class prices by the hour.
struct HourlyPricing {
    double hourlyRate = 0;
    double mautPerKm = 0; // shown only above 0
    bool operator==(const HourlyPricing &) const = default;
};
struct NoPricing {
    bool operator==(const NoPricing &) const = default;
};
using BookingPricePreview = std::variant<LocationPricing, HourlyPricing, NoPricing>;

BookingPricePreview bookingPricePreview(const BookingPriceInput &input,
                                        const QList<LocationPriceModel> &places,
                                        const QList<VehicleModel> &vehicles);

// One stop of the chosen vehicle's day: "Baustelle Nord — Container bringen".
struct TourPreviewLine {
    bool completed = false;
    TourStepAction action = TourStepAction::containerBringen;
    QString text;
    bool operator==(const TourPreviewLine &) const = default;
};
// Every stop of every tour, tours in their order and stops in theirs.
QList<TourPreviewLine> tourPreviewLines(const QList<TourModel> &tours);
