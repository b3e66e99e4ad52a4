/*
 * Puts a recording proxy between the tour pages and the shared test server, so that a test can
 * count what the pages sent. The route fixture receives the proxy's address as its client address,
 * which sends the traffic through the recorder. Counting reads the proxy's record afresh at each
 * call.
 */
#pragma once
// The tour routes in a router of their own, signed in through a recording proxy. Starts on the
// tour list.
#include "app/routes.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"

// A base of its own because bases are built in the order they are listed: the proxy must exist
// before RouteFixture asks for its url().
struct ToursRecordingProxy {
    explicit ToursRecordingProxy(testsupport::TestServer &on) : proxy(QUrl(on.url())) {}
    testsupport::RecordingProxy proxy;
};

struct ToursRecordingRoute
    : ToursRecordingProxy,
      testsupport::RouteFixture<TourListPage, TourRepository, ContainerRepository, PricingRepository,
                                VehicleRepository, ConstructionSiteRepository> {
    ToursRecordingRoute()
        : ToursRecordingProxy(testsupport::TestServer::shared()),
          RouteFixture({.initialLocation = QStringLiteral("/tours"),
                        .shellRoutes = {toursRoute()},
                        .clientUrl = proxy.url()})
    {
    }
    // Requests with the method on the collection's records.
    qsizetype requests(const QByteArray &method, const QByteArray &collection) const
    {
        // The closing slash in the prefix keeps out collections whose names merely begin the same:
        // "a" does not count requests to "ab".
        qsizetype count = 0;
        for (const auto &request : proxy.requests())
            count += request.method == method &&
                             request.path.startsWith(QByteArray("/api/collections/" + collection + "/"))
                         ? 1
                         : 0;
        return count;
    }
};
