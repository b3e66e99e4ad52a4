#pragma once
// Prices for the stops of a tour: from the location price list where the stop's place is in it,
// else an estimate from the truck's hourly rate. Pure: the caller brings the price list.
#include "core/constants/enums.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/tours/data/models/tour_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What the caller knows of one stop's place and load.
struct TourStepDetails {
    QString city; // empty when the site has none
    QString postalCode;
    ContainerStructureType containerType = ContainerStructureType::m7;
    std::optional<double> estimatedHours;

    bool operator==(const TourStepDetails &) const = default;
};

// One priced stop.
struct TourStepPricing {
    QString description;  // the stop's action description
    QString locationName; // the found place's city name, else the stop's city
    ContainerCategory category = ContainerCategory::skip;
    ContainerTransportAction action = ContainerTransportAction::anstellen;
    double price = 0;
    double maut = 0;
    bool isFallback = false; // an estimate from the hourly rate
    std::optional<double> fallbackHours;

    // "85.00 €"
    QString priceDisplay() const;
    // "Absetzmulde anstellen", "Kombi abholen"
    QString actionDisplay() const;
    // Why an estimate is one: "Standort nicht in Preisliste" without hours, else
    // "LKW-Stunden: 2.5 Std."; none for a listed price.
    std::optional<QString> estimateNote() const;

    bool operator==(const TourStepPricing &) const = default;
};

struct TourPricing {
    QList<TourStepPricing> steps; // in stop order; only the stops that had details
    std::optional<TruckConfigurationModel> truckConfiguration;

    double subtotalContainerTransport() const;
    double totalMaut() const;
    double totalPrice() const;
    // Two decimals, a point, no grouping, then " €": "1234.50 €".
    QString formattedSubtotal() const;
    QString formattedTotalMaut() const;
    QString formattedTotal() const;
    int validStepsCount() const;
    bool hasFallbackPricing() const;
    // "2 Stopp(s) mit Schätzpreis"; none without estimates.
    std::optional<QString> fallbackNote() const;

    bool operator==(const TourPricing &) const = default;
};

// Prices each stop of the tour that has details (by stop id), in stop order, against the price
// list (sorted by city name, as the pricing repository hands it out).
TourPricing priceTour(const QList<LocationPriceModel> &places, const QHash<QString, TourStepDetails> &details,
                      const TourModel &tour, const std::optional<TruckConfigurationModel> &truck);

// "2,5" and "2.5" alike; none for a blank, unreadable, zero or negative text.
std::optional<double> estimatedHoursFromText(const QString &text);

// A money amount as the tour pricing writes it: "454.90 €".
QString formatTourAmount(double euros);
