#pragma once
// The booking routes in a router of their own, signed in as a dispatcher through a recording
// proxy. Starts on the booking list.
#include "app/routes.h"
#include "features/container_bookings/data/repositories/container_booking_repository.h"
#include "features/container_bookings/presentation/pages/container_booking_detail_page.h"
#include "features/container_bookings/presentation/pages/container_booking_list_page.h"
#include "features/containers/data/repositories/container_repository.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/seed_bookings.h"

#include <QJsonDocument>
#include <QJsonObject>

struct BookingsProxy {
    explicit BookingsProxy(testsupport::TestServer &on) : proxy(QUrl(on.url())) {}
    testsupport::RecordingProxy proxy;
};

struct BookingsRoute
    : BookingsProxy,
      testsupport::RouteFixture<ContainerBookingListPage, ContainerBookingRepository, ContainerRepository> {
    explicit BookingsRoute(testsupport::TestServer &on = testsupport::TestServer::shared())
        : BookingsProxy(on), RouteFixture({.initialLocation = QStringLiteral("/bookings"),
                                           .shellRoutes = {bookingsRoute()},
                                           .clientUrl = proxy.url()},
                                          on)
    {
    }

    ContainerBookingDetailPage *detailPage() const { return top<ContainerBookingDetailPage>(); }
    ContainerBookingDetailPage *openDetail(const ContainerBookingModel &booking)
    {
        return open<ContainerBookingDetailPage>(QStringLiteral("/bookings/%1").arg(booking.id), booking);
    }

    // Requests on bookings with the method, oldest first (bodies for writes).
    QList<QJsonObject> bookingRequests(const QByteArray &method) const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : proxy.requests())
            if (request.method == method &&
                request.path.startsWith("/api/collections/container_bookings/records"))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
};

// A booking stored as the office's steps left it (filed pending unless another step's body is
// given), read back with its expansions. Dates the values leave out are 1 and 3 June 2025.
inline ContainerBookingModel storedBooking(ContainerBookingFormValues values = {},
                                           const QJsonObject &step = containerBookingCreateBody({}))
{
    auto &server = testsupport::TestServer::shared();
    if (!values.startDate.isValid())
        values.startDate = QDate(2025, 6, 1);
    if (!values.endDate.isValid())
        values.endDate = QDate(2025, 6, 3);
    const QString id = testsupport::idOf(server.createRecord(QStringLiteral("container_bookings"),
                                                             testsupport::bookingBodyAfter(values, {step})));
    const auto read = server.admin(
        "GET", QStringLiteral("/api/collections/container_bookings/records/%1?expand="
                              "client,construction_site,assigned_container,vehicle,linked_offers")
                   .arg(id));
    return ContainerBookingModel::fromRecord(pb::RecordModel(read.object()));
}
