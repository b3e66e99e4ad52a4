/*
 * Fills the registry with one factory per service type, for the pages and cubits that look them up
 * later. Most types need nothing but the session's record-server client and go through one
 * template; those that need another service, installation values, the secure store or no argument
 * at all have a lambda of their own. Several factories keep references to the session or the
 * registry, so both must stay alive for as long as a first lookup can still happen.
 */
#include "app/service_registration.h"

#include "core/config/pocketbase_service.h"
#include "core/services/invoice_ninja_api_service.h"
#include "core/services/scale_service.h"
#include "core/state/service_registry.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/offer_builder/data/offer_builder_services.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"

namespace
{
// A repository over the session's one record-server client.
template <class T> void registerRecordRepository(ServiceRegistry &registry, PocketBaseService &session)
{
    // pb() is called when the factory runs, not at registration. T needs a constructor that
    // accepts what pb() returns as its only argument.
    registry.registerLazy<T>([&session] { return std::make_shared<T>(session.pb()); });
}
} // namespace

void registerServices(ServiceRegistry &registry, PocketBaseService &session,
                      const InstallationSettings &settings)
{
    // Takes the session itself where the template would pass only its client, hence the separate
    // lambda.
    registry.registerLazy<AuthRepository>([&session] { return std::make_shared<AuthRepository>(session); });
    registerRecordRepository<ClientRepository>(registry, session);
    registerRecordRepository<VehicleRepository>(registry, session);
    registerRecordRepository<ConstructionSiteRepository>(registry, session);
    registerRecordRepository<ContainerRepository>(registry, session);
    registerRecordRepository<TourRepository>(registry, session);
    registerRecordRepository<ContainerBookingRepository>(registry, session);
    registerRecordRepository<EquipmentRepository>(registry, session);
    registerRecordRepository<EquipmentRentalRepository>(registry, session);
    registerRecordRepository<PricingRepository>(registry, session);
    registerRecordRepository<ArticleRepository>(registry, session);
    registerRecordRepository<InvoiceNinjaApiService>(registry, session);
    registerRecordRepository<OfferRepository>(registry, session);
    // The inner get runs only when this factory does, so the API service is made on demand then.
    // The document repository below asks the registry in the same way, so both work on the one
    // instance the registry keeps.
    registry.registerLazy<InvoiceNinjaClientRepository>([&registry, &session] {
        return std::make_shared<InvoiceNinjaClientRepository>(registry.get<InvoiceNinjaApiService>(),
                                                              session.pb());
    });
    registry.registerLazy<InvoiceNinjaDocumentRepository>([&registry] {
        return std::make_shared<InvoiceNinjaDocumentRepository>(registry.get<InvoiceNinjaApiService>());
    });
    registerRecordRepository<UserRepository>(registry, session);
    registerRecordRepository<WeighingRepository>(registry, session);
    registerRecordRepository<InventoryRepository>(registry, session);
    registerRecordRepository<NumberPlateRepository>(registry, session);
    // Host and port are copied into the lambda because it runs later: `settings` is a reference,
    // and when the default argument is used it names a temporary that is gone once the registering
    // call has ended.
    registry.registerLazy<AppSettingsRepository>(
        [&session, host = settings.defaultScaleHost, port = settings.defaultScalePort] {
            return std::make_shared<AppSettingsRepository>(session.pb(), host, port);
        });
    registry.registerLazy<ScaleService>([] { return std::make_shared<ScaleService>(); });
    // the session outlives every page: its store is lent, not shared
    registry.registerLazy<OfferBuilderServices>([&session] {
        // The deleter does nothing, so when the last copy of this pointer goes, the store stays
        // with the session that owns it.
        return std::make_shared<OfferBuilderServices>(
            session.pb(), std::shared_ptr<SecureStore>(&session.secureStore(), [](SecureStore *) {}));
    });
}
