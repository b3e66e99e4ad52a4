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

// A booking stored as another writer left it, read back with its expansions.
inline ContainerBookingModel storedBooking(const QJsonObject &fields)
{
    auto &server = testsupport::TestServer::shared();
    QJsonObject body{{QStringLiteral("status"), QStringLiteral("pending")},
                     {QStringLiteral("requested_container_type"), QStringLiteral("m7")},
                     {QStringLiteral("waste_type"), QStringLiteral("schutt")},
                     {QStringLiteral("start_date"), QStringLiteral("2025-06-01")},
                     {QStringLiteral("end_date"), QStringLiteral("2025-06-03")}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.insert(it.key(), it.value());
    const QString id = server.createRecord(QStringLiteral("container_bookings"), body)
                           .value(QStringLiteral("id"))
                           .toString();
    const auto read = server.admin(
        "GET", QStringLiteral("/api/collections/container_bookings/records/%1?expand="
                              "client,construction_site,assigned_container,vehicle,linked_offers")
                   .arg(id));
    return ContainerBookingModel::fromRecord(pb::RecordModel(read.object()));
}
