/*
 * Places a recording proxy between the client routes and a test server, so that tests can check
 * both the page on top and the requests that were sent. The proxy is built first, its address goes
 * into the route fixture's options, and the fixture then starts on the same server. Tests move
 * through the router, ask for the top page by type and read the proxy's log afterwards.
 */
#pragma once
// The client routes in a router of their own, signed in as a dispatcher through a recording
// proxy. Starts on the client list.
#include "app/routes.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/pages/client_detail_page.h"
#include "features/clients/presentation/pages/client_form_page.h"
#include "features/clients/presentation/pages/client_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"

#include <QJsonDocument>

// Comes first among the bases, so that the client can be pointed at the proxy.
struct ClientsProxy {
    // Takes only the server's address; the server stays with the caller and has to outlive the
    // fixture.
    explicit ClientsProxy(testsupport::TestServer &on) : proxy(QUrl(on.url())) {}
    testsupport::RecordingProxy proxy;
};

// Bases are built in the order listed here, not in the order of the initialiser list. With the two
// swapped, proxy.url() would be read before the proxy exists.
struct ClientsRoute
    : ClientsProxy,
      testsupport::RouteFixture<ClientListPage, ClientRepository, ConstructionSiteRepository> {
    explicit ClientsRoute(testsupport::TestServer &on = testsupport::TestServer::shared())
        : ClientsProxy(on), RouteFixture({.initialLocation = QStringLiteral("/clients"),
                                          .shellRoutes = {constructionSitesRoute(), clientsRoute()},
                                          .clientUrl = proxy.url()},
                                         on)
    {
    }

    // Null while another kind of page is on top, so a test can wait for a page to open or close by
    // polling this.
    ClientFormPage *formPage() const { return top<ClientFormPage>(); }
    ClientDetailPage *detailPage() const { return top<ClientDetailPage>(); }

    // The bodies sent to create or change a client, oldest first.
    QList<QJsonObject> clientWrites() const
    {
        QList<QJsonObject> bodies;
        // The path is compared up to "records" only, which covers both a POST to the collection
        // and a PATCH to a single record below it. A body that is not a JSON object still adds an
        // entry, an empty one.
        for (const auto &request : proxy.requests())
            if ((request.method == "POST" || request.method == "PATCH") &&
                request.path.startsWith("/api/collections/clients/records"))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
};

// The 36 keys every client save sends.
inline QStringList clientBodyKeys()
{
    QStringList keys{"name",
                     "company_name",
                     "is_company",
                     "street",
                     "house_number",
                     "postal_code",
                     "city",
                     "ortsteil",
                     "latitude",
                     "longitude",
                     "phone",
                     "email",
                     "fax",
                     "website",
                     "country",
                     "bundesland",
                     "regierungsbezirk",
                     "kreis",
                     "versandart",
                     "price_group",
                     "payment_method",
                     "billing_cycle",
                     "payment_term_days",
                     "remuneration_method",
                     "remuneration_term_days",
                     "vat_id",
                     "tax_number",
                     "open_balance",
                     "iban",
                     "bic",
                     "bank_name",
                     "account_holder",
                     "sepa_mandat",
                     "sepa_mandat_reference",
                     "sepa_mandat_date",
                     "sepa_mandat_notes"};
    // QJsonObject::keys() comes back sorted, so the keys of a recorded body can be compared with
    // this list directly.
    keys.sort();
    return keys;
}
