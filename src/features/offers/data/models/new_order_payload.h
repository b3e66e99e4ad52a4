#pragma once
// What a page hands to /orders/new: the record an offer or order document is made from.
#include "core/constants/enums.h"

#include <any>
#include <optional>

struct NewOrderPayload {
    OfferSourceType sourceType = OfferSourceType::containerBooking;
    std::any source;                          // the TourModel, EquipmentRentalModel or ContainerBookingModel
    std::optional<DocumentType> documentType; // only when the page chose the kind of document
};
