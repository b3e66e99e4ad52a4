#pragma once
// What a page hands /orders/new: where the new document comes from and, from the booking form,
// which kind of document it is to be.
#include "core/constants/enums.h"

#include <any>
#include <optional>

struct NewOrderPayload {
    OfferSourceType sourceType = OfferSourceType::manual;
    std::any source; // the source record: a TourModel, an EquipmentRentalModel or a ContainerBookingModel
    std::optional<DocumentType> documentType{};
};
