/*
 * Fills a service registry with the repositories and the invoicing API service that the
 * new-document wizard's route resolves, all over one client. An entry the fixture registered
 * beforehand stays, so a fixture puts its own variants in before this call. The factories run
 * later and hold only pointers, so the client and the registry must both outlive their last use.
 */
#pragma once
// What the route of the new-document wizard looks up, for fixtures whose pages open it.
#include "core/state/service_registry.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"

#include <memory>

namespace testsupport
{

// Registers each of them over the client unless the fixture already has it.
inline void registerOfferWizardServices(ServiceRegistry &registry, pb::PbClient &client)
{
    pb::PbClient *pb = &client;
    ServiceRegistry *services = &registry;
    // The argument is a null pointer that only lets the compiler deduce T; it is never
    // dereferenced. T must be constructible from a client alone.
    auto plain = [&]<class T>(T *) {
        if (!registry.contains<T>())
            registry.registerLazy<T>([pb] { return std::make_shared<T>(*pb); });
    };
    plain(static_cast<OfferRepository *>(nullptr));
    plain(static_cast<ClientRepository *>(nullptr));
    plain(static_cast<ConstructionSiteRepository *>(nullptr));
    plain(static_cast<ArticleRepository *>(nullptr));
    plain(static_cast<PricingRepository *>(nullptr));
    plain(static_cast<TourRepository *>(nullptr));
    plain(static_cast<ContainerBookingRepository *>(nullptr));
    plain(static_cast<EquipmentRentalRepository *>(nullptr));
    plain(static_cast<InvoiceNinjaApiService *>(nullptr));
    // Needs the API service besides the client, so it cannot go through plain(). The service is
    // looked up when the factory runs, so one the fixture registered itself is the one used here.
    if (!registry.contains<InvoiceNinjaClientRepository>())
        registry.registerLazy<InvoiceNinjaClientRepository>([services, pb] {
            return std::make_shared<InvoiceNinjaClientRepository>(services->get<InvoiceNinjaApiService>(),
                                                                  *pb);
        });
    if (!registry.contains<InvoiceNinjaDocumentRepository>())
        registry.registerLazy<InvoiceNinjaDocumentRepository>([services] {
            return std::make_shared<InvoiceNinjaDocumentRepository>(services->get<InvoiceNinjaApiService>());
        });
}

} // namespace testsupport
