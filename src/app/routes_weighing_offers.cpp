/*
 * Builds the route trees for orders and for weighing, each a list page with its further screens as
 * children. A page builder reads path parameters, query or payload from the navigation state,
 * provides a cubit made from what the scope supplies, and then looks that cubit up for the page
 * widget. Where a first step is given to provide, it launches the cubit's loading. Builders that
 * take an `existing` flag serve both the route for a new record and the one for a stored record,
 * with the flag captured by value.
 */
#include "app/placeholder_page.h"
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/services/scale_service.h"
#include "core/state/launch.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/offer_builder/data/offer_builder_services.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_builder_page.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/offers/presentation/cubits/offer_list_cubit.h"
#include "features/offers/presentation/pages/offer_detail_page.h"
#include "features/offers/presentation/pages/offer_form_page.h"
#include "features/offers/presentation/pages/offer_list_page.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/shared/routes/paths.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/weighing/data/repositories/inventory_repository.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/cubits/inventory_cubit.h"
#include "features/weighing/presentation/cubits/weighing_billing_cubit.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"
#include "features/weighing/presentation/pages/weighing_billing_page.h"
#include "features/weighing/presentation/pages/weighing_flow_page.h"
#include "features/weighing/presentation/pages/weighing_page.h"
#include "features/weighing/services/weighing_receipt.h"

using namespace Qt::StringLiterals;

namespace
{

// One visit per screen. The record is read again by its id, so a visit opened by address alone
// (no record handed over) still resumes.
RouteDef weighingVisitRoute(QString path, bool existing, QList<RouteDef> children = {})
{
    // `children` is moved into the finished route, so a nested visit route has to be built first
    // and passed in; routes without one use the empty default.
    return RouteDef{
        std::move(path),
        [existing](PageContext &context) -> QWidget * {
            // There are three outcomes: a new visit leaves this nullopt, an existing one with a
            // payload holds a copy of that record, and an existing one without a payload holds a
            // blank record in which only the id is filled in.
            std::optional<WeighingRecordModel> record;
            if (existing) {
                if (const auto *payload = context.state().payloadAs<WeighingRecordModel>())
                    record = *payload;
                else {
                    record.emplace();
                    // The key must match the parameter name in the :id segment. The nested flow
                    // route reads the same key, so it relies on the id of the segment above it
                    // being among its parameters.
                    record->id = context.state().params.value(u"id"_s);
                }
            }
            ProviderScope *scope = &context.scope();
            // The loading step captures its own copy of the record, and the page below gets the
            // record too, so cubit and page start from the same state.
            context.provide<WeighingFormCubit>(
                [scope] {
                    // All eight types looked up here are registered in registerServices; a further
                    // dependency needs a registration there as well.
                    return std::make_shared<WeighingFormCubit>(
                        scope->lookup<WeighingRepository>(), scope->lookup<ClientRepository>(),
                        scope->lookup<ConstructionSiteRepository>(), scope->lookup<PricingRepository>(),
                        scope->lookup<OfferRepository>(), scope->lookup<NumberPlateRepository>(),
                        scope->lookup<AppSettingsRepository>(), scope->lookup<ScaleService>());
                },
                [record](WeighingFormCubit &cubit) { launch(cubit.loadData(record)); });
            return new WeighingFlowPage(context.lookup<WeighingFormCubit>(), record, context.router());
        },
        std::move(children)};
}

// A fresh repository and state holder per page, closed with it; the holder starts loading at once.
RouteDef offerBuilderRoute(QString path, bool existing)
{
    return RouteDef{std::move(path),
                    [existing](PageContext &context) -> QWidget * {
                        // Stays nullopt on the route without an id segment, which is how
                        // initialize can tell a new builder from one opened for a stored record.
                        std::optional<QString> id;
                        if (existing)
                            id = context.state().params.value(u"id"_s);
                        // A copy needs a record to start from, so the query value counts only on
                        // the route with an id. The comparison is exact and case-sensitive: `true`
                        // sets the flag, while `1` or `True` leaves it false.
                        const bool copy =
                            existing && context.state().query.value(paths::copyQuery.toString()) == u"true"_s;
                        ProviderScope *scope = &context.scope();
                        context.provide<OfferBuilderCubit>(
                            [scope] {
                                // One lookup serves both arguments: pb() feeds the new repository,
                                // and store() goes to the cubit directly.
                                const auto services = scope->lookup<OfferBuilderServices>();
                                return std::make_shared<OfferBuilderCubit>(
                                    std::make_shared<OfferBuilderRepository>(services->pb()),
                                    services->store());
                            },
                            [id, copy](OfferBuilderCubit &cubit) { launch(cubit.initialize(id, copy)); });
                        // The page is given neither the id nor the copy flag; both go only to
                        // initialize above.
                        return new OfferBuilderPage(context.lookup<OfferBuilderCubit>(), context.router());
                    },
                    {}};
}

// One state holder per detail page, closed with it; the partial invoice form works on the same one.
RouteDef offerDetailRoute()
{
    return RouteDef{
        paths::segment::id.toString(),
        [](PageContext &context) -> QWidget * {
            // Stays nullopt when no OfferModel came as payload, so the page must be able to start
            // from the id alone.
            std::optional<OfferModel> offer;
            if (const auto *payload = context.state().payloadAs<OfferModel>())
                offer = *payload;
            // Read from the path in every case and passed beside the offer, so the page has the id
            // with or without a payload.
            const QString id = context.state().params.value(u"id"_s);
            ProviderScope *scope = &context.scope();
            // Unlike the other provide calls in these two route trees, this one has no first step,
            // so the route itself launches no loading for the detail cubit.
            context.provide<OfferDetailCubit>([scope] {
                // OfferBuilderRepository is not among the types registered in registerServices, so
                // it is made here from the client that OfferBuilderServices holds.
                return std::make_shared<OfferDetailCubit>(
                    scope->lookup<OfferRepository>(), scope->lookup<ClientRepository>(),
                    scope->lookup<InvoiceNinjaDocumentRepository>(),
                    scope->lookup<InvoiceNinjaClientRepository>(),
                    std::make_shared<OfferBuilderRepository>(scope->lookup<OfferBuilderServices>()->pb()));
            });
            // The last argument passes WeighingReceipt::build as a callback, which keeps the
            // choice of receipt builder in the route and out of the page's constructor call sites
            // elsewhere.
            return new OfferDetailPage(
                std::move(offer), id, context.lookup<OfferDetailCubit>(), context.router(),
                [](const OfferModel &receipt) { return WeighingReceipt::build(receipt); });
        },
        {}};
}

// The wizard takes what the opening page sends (a NewOrderPayload); any other payload opens it empty.
RouteDef offerFormRoute()
{
    return RouteDef{
        paths::segment::create.toString(),
        [](PageContext &context) -> QWidget * {
            // Only the page receives this payload, and it is moved there at the end; the cubit's
            // loadData runs without it.
            NewOrderPayload payload;
            if (const auto *given = context.state().payloadAs<NewOrderPayload>())
                payload = *given;
            ProviderScope *scope = &context.scope();
            context.provide<OfferFormCubit>(
                [scope] {
                    // The two Invoice Ninja repositories come in the opposite order from the
                    // OfferDetailCubit call above, so the argument lists cannot be copied from one
                    // to the other.
                    return std::make_shared<OfferFormCubit>(
                        scope->lookup<OfferRepository>(), scope->lookup<ClientRepository>(),
                        scope->lookup<ConstructionSiteRepository>(), scope->lookup<ArticleRepository>(),
                        scope->lookup<InvoiceNinjaClientRepository>(),
                        scope->lookup<InvoiceNinjaDocumentRepository>(), scope->lookup<PricingRepository>(),
                        scope->lookup<TourRepository>(), scope->lookup<ContainerBookingRepository>(),
                        scope->lookup<EquipmentRentalRepository>());
                },
                [](OfferFormCubit &cubit) { launch(cubit.loadData()); });
            return new OfferFormPage(context.lookup<OfferFormCubit>(), std::move(payload), context.router());
        },
        {}};
}

} // namespace

// The builder appears twice among the children: bare for a new one, and joined with the id segment
// for a stored one. The joined path is a sibling and not nested, so the bare builder page is not
// its parent.
RouteDef ordersRoute()
{
    return RouteDef{
        paths::orders.list(),
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            context.provide<OfferListCubit>(
                [scope] { return std::make_shared<OfferListCubit>(scope->lookup<OfferRepository>()); },
                [](OfferListCubit &cubit) { launch(cubit.loadOffers()); });
            return new OfferListPage(context.lookup<OfferListCubit>(), context.router());
        },
        {
            // before :id, which would take the words for a record id
            offerBuilderRoute(paths::segment::builder.toString(), false),
            offerBuilderRoute(paths::segment::join(paths::segment::builder, paths::segment::id), true),
            offerFormRoute(),
            offerDetailRoute(),
        }};
}

// Visits nest two deep: beneath :id lies a flow segment that opens the same kind of page. Both are
// built with `existing` set, so each resolves its record from the payload or the id by the same
// steps.
RouteDef weighingRoute()
{
    return RouteDef{
        paths::weighing.list(),
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            // the two holders load on their own: the stock does not wait for the weighings
            context.provide<WeighingListCubit>(
                [scope] { return std::make_shared<WeighingListCubit>(scope->lookup<WeighingRepository>()); },
                [](WeighingListCubit &cubit) { launch(cubit.loadRecords()); });
            context.provide<InventoryCubit>(
                [scope] {
                    return std::make_shared<InventoryCubit>(scope->lookup<InventoryRepository>(),
                                                            scope->lookup<PricingRepository>());
                },
                [](InventoryCubit &cubit) { launch(cubit.loadInventory()); });
            // Both holders have to be provided before this line, since the page takes the two of
            // them in its constructor.
            return new WeighingPage(context.lookup<WeighingListCubit>(), context.lookup<InventoryCubit>(),
                                    context.router());
        },
        {
            // before :id, which would take the word for a record id
            RouteDef{paths::segment::billing.toString(),
                     [](PageContext &context) -> QWidget * {
                         ProviderScope *scope = &context.scope();
                         // Billing has a holder of its own over WeighingRepository and does not
                         // look up the list page's WeighingListCubit, so its loading is separate
                         // from the list's.
                         context.provide<WeighingBillingCubit>(
                             [scope] {
                                 return std::make_shared<WeighingBillingCubit>(
                                     scope->lookup<WeighingRepository>());
                             },
                             [](WeighingBillingCubit &cubit) { launch(cubit.load()); });
                         return new WeighingBillingPage(context.lookup<WeighingBillingCubit>(),
                                                        context.router());
                     },
                     {}},
            weighingVisitRoute(paths::segment::create.toString(), false),
            weighingVisitRoute(paths::segment::id.toString(), true,
                               {weighingVisitRoute(paths::segment::flow.toString(), true)}),
        }};
}
