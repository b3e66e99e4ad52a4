/*
 * Drives the client list page inside a router against a server seeded with four fixed clients, and
 * checks filtering, the map tab and when the list is loaded again. One server serves both tests,
 * so neither may add or change a client: the chip and marker counts are exact. ListRoute adds
 * readers for the names on show and for the number of list requests the proxy has recorded. The
 * second test compares that number before and after each trip away from the page, so it settles
 * the page before reading it.
 */
#include "core/map/map_view.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/search_field.h"
#include "features/clients/presentation/widgets/client_map_tab.h"
#include "ui/clients/clients_route_fixture.h"

#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// A server of its own: the chip counts run over every client there is.
PrivateServer &listServer()
{
    // Built and seeded on the first call and not deleted, so it lives until the process ends. If
    // the server did not start, the seeding is skipped; each test asserts ok() before it builds a
    // route.
    static PrivateServer *server = [] {
        auto *s = new PrivateServer;
        if (s->ok()) {
            // Two companies and two private clients. Petra is private yet has a company name, Otto
            // is a company without one, and only Karl has a position; the search and marker checks
            // rest on these combinations.
            const QList<ClientFormValues> clients{
                {.name = u"Karl Kontakt"_s,
                 .companyName = u"Alpha Bau GmbH"_s,
                 .isCompany = true,
                 .street = u"Hauptstraße"_s,
                 .city = u"Nürnberg"_s,
                 .latitude = 49.45,
                 .longitude = 11.08},
                {.name = u"Petra Privat"_s,
                 .companyName = u"Hidden Firma"_s,
                 .street = u"Ring"_s,
                 .city = u"Leipzig"_s},
                {.name = u"Otto Ohne"_s, .isCompany = true, .street = u"Markt"_s, .city = u"Halle"_s},
                {.name = u"Zora Zed"_s, .street = u"Allee"_s, .city = u"Dresden"_s},
            };
            for (const auto &client : clients)
                s->createRecord(u"clients"_s, clientFormBody(client));
        }
        return s;
    }();
    return *server;
}

// Passes the private server on in place of the shared default, which other tests fill with clients
// of their own.
struct ListRoute : ClientsRoute {
    ListRoute() : ClientsRoute(listServer()) {}
    ClientListPage *page() const { return listPage(); }
    QStringList shownNames() const
    {
        QStringList names;
        for (const auto &client : page()->shown())
            names.append(client.name);
        // Sorted so that the comparison does not depend on the page's order; the expected names in
        // the cases must be alphabetical too.
        names.sort();
        return names;
    }
    int listLoads() const
    {
        // The question mark in the path keeps a request for a single record from counting. The
        // total covers the whole life of the proxy, so only differences between two readings say
        // something.
        int loads = 0;
        for (const auto &request : proxy.requests())
            if (request.method == "GET" && request.path.startsWith("/api/collections/clients/records?"))
                ++loads;
        return loads;
    }
    // Whatever reload the last step set off has come back.
    void settle()
    {
        EXPECT_TRUE(waitIdle());
        EXPECT_TRUE(waitFor([this] { return page()->panel()->face() == StatePanel::Face::Content; }, 15000));
    }
};

} // namespace

// One page runs through the cases in turn, so each case sets both the chip and the search text,
// and the last pair is still in force when the map is opened.
TEST(ClientListPageTest, ChipsAndSearchNarrowTheListWhileTheCountsCoverEveryone)
{
    ASSERT_TRUE(listServer().ok());
    struct Case {
        const char *what;
        ClientFilter filter;
        QString query;
        QStringList names;
    };
    // "BERG" finds Karl through Nürnberg whatever the case of the letters, while " BERG" finds
    // nobody because no blank stands before "berg" there. If the query were trimmed, the second
    // would find Karl as well.
    const QList<Case> cases{
        {"everyone",
         ClientFilter::all,
         u""_s,
         {u"Karl Kontakt"_s, u"Otto Ohne"_s, u"Petra Privat"_s, u"Zora Zed"_s}},
        {"capitals find Nürnberg", ClientFilter::all, u"BERG"_s, {u"Karl Kontakt"_s}},
        {"a leading blank is kept", ClientFilter::all, u" BERG"_s, {}},
        {"a company's contact name is not searched", ClientFilter::all, u"karl"_s, {}},
        {"a private client's stored company name is", ClientFilter::all, u"hidden"_s, {u"Petra Privat"_s}},
        {"a company without company name by its name", ClientFilter::business, u"otto"_s, {u"Otto Ohne"_s}},
        {"street", ClientFilter::all, u"allee"_s, {u"Zora Zed"_s}},
        {"companies", ClientFilter::business, u""_s, {u"Karl Kontakt"_s, u"Otto Ohne"_s}},
        {"private clients", ClientFilter::private_, u""_s, {u"Petra Privat"_s, u"Zora Zed"_s}},
        {"companies matching nobody", ClientFilter::business, u"zzzz"_s, {}},
    };
    ListRoute f;
    ClientListPage *page = f.page();
    EXPECT_EQ(page->appBar()->title(), u"Kunden"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page->chip(c.filter)->click();
        page->searchField()->setText(c.query);
        EXPECT_EQ(f.shownNames(), c.names);
        EXPECT_EQ(page->listView()->cardModel()->rowCount(), c.names.size());
        EXPECT_EQ(page->listShowsEmpty(), c.names.isEmpty());
        // The counts stay at 4, 2 and 2 even for "zzzz", where no client is shown, so they must
        // not be taken from the narrowed list.
        EXPECT_EQ(page->chip(ClientFilter::all)->text(), u"Alle (4)"_s);
        EXPECT_EQ(page->chip(ClientFilter::business)->text(), u"Gewerbe (2)"_s);
        EXPECT_EQ(page->chip(ClientFilter::private_)->text(), u"Privat (2)"_s);
        for (ClientFilter other : {ClientFilter::all, ClientFilter::business, ClientFilter::private_})
            EXPECT_EQ(page->chip(other)->isChecked(), other == c.filter);
    }

    // The last case on the map: only the home yard, every legend count 0.
    page->appBar()->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(page->mapTab()->mapView()->markers().size(), 1);
    EXPECT_EQ(page->mapTab()->legendLines(), (QStringList{u"Firmen (0)"_s, u"Privat (0)"_s, u"Gesamt: 0"_s}));
    page->searchField()->clear();
    page->chip(ClientFilter::all)->click();
    page->chip(ClientFilter::all)->click(); // choosing the chosen chip keeps it chosen
    EXPECT_TRUE(page->chip(ClientFilter::all)->isChecked());
    // The four clients and the home yard.
    EXPECT_EQ(page->mapTab()->mapView()->markers().size(), 5);
    EXPECT_EQ(page->mapTab()->legendLines(), (QStringList{u"Firmen (2)"_s, u"Privat (2)"_s, u"Gesamt: 4"_s}));
    // A client without a position stands at 0, 0.
    bool atZero = false;
    // Label and position are compared on the same marker, because Petra and Otto have no position
    // either and would satisfy a check for 0, 0 alone.
    for (const auto &marker : page->mapTab()->mapView()->markers())
        atZero = atZero || (marker.label == u"Zora Zed"_s && marker.position == GeoPoint{0, 0});
    EXPECT_TRUE(atZero);
}

// Three trips away from the list, to a card, a marker and a new form. The load count may rise on
// the first only, so it reads before + 1 after each of them.
TEST(ClientListPageTest, ReturningFromACardReloadsButNotFromAMarkerOrAnUnsavedForm)
{
    ASSERT_TRUE(listServer().ok());
    ListRoute f;
    ClientListPage *page = f.page();
    page->searchField()->setText(u"Zora"_s);
    ASSERT_EQ(page->shown().size(), 1);
    // Already includes the load that filled the page, so the later checks are relative to it.
    const int before = f.listLoads();

    auto *view = page->listView();
    // Item views take mouse events on their viewport, and visualRect uses the viewport's
    // coordinates. Row 0 is Zora because the search has left one client.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return f.detailPage() != nullptr; }));
    EXPECT_EQ(f.detailPage()->client().name, u"Zora Zed"_s);
    f.detailPage()->appBar()->backButton()->click();
    f.settle();
    EXPECT_EQ(f.listLoads(), before + 1);
    // Search and chip survive the reload.
    EXPECT_EQ(page->searchField()->text(), u"Zora"_s);
    EXPECT_EQ(page->shown().size(), 1);

    page->appBar()->tabBar()->setCurrentIndex(1);
    const auto markers = page->mapTab()->mapView()->markers();
    ASSERT_EQ(markers.size(), 2);
    // The signal is emitted directly, so no screen position has to be worked out. Of the two
    // markers, the yard and Zora, index 1 is the one that leads to a client.
    Q_EMIT page->mapTab()->mapView()->markerTapped(1, markers.at(1).id);
    ASSERT_TRUE(waitFor([&] { return f.detailPage() != nullptr; }));
    f.router->pop();
    f.settle();
    EXPECT_EQ(f.listLoads(), before + 1);

    for (auto *fab : page->findChildren<ExtendedFab *>())
        fab->click();
    ASSERT_TRUE(waitFor([&] { return f.formPage() != nullptr; }));
    f.router->pop();
    f.settle();
    EXPECT_EQ(f.listLoads(), before + 1);
    // The map tab is still the chosen one after both trips that started from it.
    EXPECT_EQ(page->appBar()->tabBar()->currentIndex(), 1);
}
