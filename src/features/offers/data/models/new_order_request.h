#pragma once
#include "core/constants/enums.h"

#include <any>
#include <optional>

// What a page hands to /orders/new: where the new document comes from, the source record
// itself (a TourModel with its stops, a ContainerBookingModel or an EquipmentRentalModel) and,
// from the booking form only, the kind of document to start with.
struct NewOrderRequest
{
    std::optional<OfferSourceType> sourceType;
    std::any source;
    std::optional<DocumentType> documentType;

    template <class T> const T *sourceAs() const { return std::any_cast<T>(&source); }
};
