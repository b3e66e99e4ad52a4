#pragma once
// The container routes in a router of their own, signed in as a dispatcher through a recording
// proxy. Starts on the overview, switched to its "Container" tab with the stock loaded.
#include "app/routes.h"
#include "composing/container_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/containers/presentation/pages/container_detail_page.h"
#include "features/containers/presentation/pages/container_form_page.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

struct ContainersProxy {
    explicit ContainersProxy(testsupport::TestServer &on) : proxy(QUrl(on.url())) {}
    testsupport::RecordingProxy proxy;
};

struct ContainersRoute : ContainersProxy,
                         testsupport::RouteFixture<ContainerListPage, ContainerRepository,
                                                   ConstructionSiteRepository, ContainerBookingRepository> {
    explicit ContainersRoute(testsupport::TestServer &on = testsupport::TestServer::shared())
        : ContainersProxy(on), RouteFixture({.initialLocation = QStringLiteral("/containers"),
                                             .shellRoutes = {constructionSitesRoute(), containersRoute()},
                                             .clientUrl = proxy.url()},
                                            on)
    {
        if (ContainerListPage *page = listPage()) {
            page->showTab(1);
            EXPECT_TRUE(waitLoaded());
        }
    }

    ContainerFormPage *formPage() const { return top<ContainerFormPage>(); }
    ContainerDetailPage *detailPage() const { return top<ContainerDetailPage>(); }

    // Requests on containers with the method, oldest first (bodies for writes).
    QList<QJsonObject> containerRequests(const QByteArray &method) const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : proxy.requests())
            if (request.method == method && request.path.startsWith("/api/collections/containers/records"))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
};
