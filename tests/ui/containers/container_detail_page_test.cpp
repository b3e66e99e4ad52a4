/*
 * Drives the container detail page through its route, with models built by hand where display
 * matters and with server records where a delete or a move has to take effect. DetailRoute adds
 * opening and confirming to the shared fixture, whose proxy records the requests. The actions are
 * asynchronous, so a test clicks, waits on the notice or the top page, and then asserts. A refused
 * action leaves the same page on top, while a granted one closes it.
 */
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "features/containers/presentation/widgets/container_list_content.h"
#include "support/screenshots.h"
#include "ui/containers/containers_route_fixture.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct DetailRoute : ContainersRoute {
    ContainerDetailPage *openDetail(const ContainerModel &container)
    {
        // The id goes into the path and the model goes along with it, so a page can open for a
        // container the server does not hold.
        return open<ContainerDetailPage>(u"/containers/%1"_s.arg(container.id), container);
    }
    // Clicks delete and accepts the dialog once it appears under the fixture's window. A failed
    // ASSERT returns from this helper alone and the test goes on, so callers follow it with a wait
    // of their own.
    void confirmDelete()
    {
        detailPage()->deleteButton()->click();
        ConfirmDialog *dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = window.findChild<ConfirmDialog *>()) != nullptr; }));
        dialog->confirmButton()->click();
    }
};

// A 7 m³ container away from the home yard, on the site given (none: no known place).
ContainerModel stored(const QString &siteId = {})
{
    // The identifier carries a unique part because the server is shared between tests. Both
    // callers create the record before their fixture, so this write never shows among the requests
    // the proxy recorded.
    return ContainerModel::fromRecord(pb::RecordModel(TestServer::shared().createRecord(
        u"containers"_s, containerFormBody({.identifier = u"C-%1"_s.arg(unique(u"d"_s)),
                                            .containerType = ContainerStructureType::m7,
                                            .ownership = ContainerOwnership::company,
                                            .isAtHomebase = false,
                                            .currentSiteId = siteId}))));
}

// A container whose id is not created on the server, so that deleting or moving it is refused.
ContainerModel gone()
{
    ContainerModel container;
    container.id = u"gonecontainer01"_s;
    container.identifier = u"C-Weg"_s;
    return container;
}

} // namespace

TEST(ContainerDetailPageTest, ShowsWhereTheContainerStandsAndWhatCanBeDone)
{
    struct Case {
        const char *what;
        ContainerModel container;
        QString title;
        bool homeButton;
        QStringList chips;
    };
    ContainerModel home;
    home.id = u"detailhome00001"_s;
    home.identifier = u"C-1"_s;
    home.isAtHomebase = true;
    home.containerType = ContainerStructureType::md3;
    home.wasteType = WasteType::erde;
    ContainerModel nowhere;
    nowhere.id = u"detailnone00001"_s;
    nowhere.identifier = u"C-2"_s;
    nowhere.containerType = ContainerStructureType::m3;
    nowhere.ownership = ContainerOwnership::customer;
    // Copied from the container without a place, so the two differ in id and site alone. Their
    // chips are expected to be equal, which shows that the chips do not depend on where the
    // container stands.
    ContainerModel onSite = nowhere;
    onSite.id = u"detailsite00001"_s;
    onSite.currentSiteId = u"site00000000001"_s;
    ConstructionSiteModel site;
    site.id = onSite.currentSiteId;
    site.nickname = u"Neubau Süd"_s;
    // The title comes from the site's data held here: with this site set, the page is titled with
    // its nickname.
    onSite.currentSite = site;
    // Chips are compared in order. The type yields several of them: md3 gives MD 3, 3 m³,
    // Absetzmulde and Mit Deckel, while m3 gives no lid chip. Erde appears just for the container
    // that has a waste type.
    const QList<Case> cases{
        {"at the home yard",
         home,
         u"Homebase (Vorlin Recycling)"_s,
         false,
         {u"MD 3"_s, u"3 m³"_s, u"Absetzmulde"_s, u"Mit Deckel"_s, u"Eigentum"_s, u"Erde"_s}},
        {"neither home nor on a site",
         nowhere,
         u"Standort unbekannt"_s,
         true,
         {u"M 3"_s, u"3 m³"_s, u"Absetzmulde"_s, u"Kundeneigentum"_s}},
        {"on a site",
         onSite,
         u"Neubau Süd"_s,
         true,
         {u"M 3"_s, u"3 m³"_s, u"Absetzmulde"_s, u"Kundeneigentum"_s}},
    };
    DetailRoute f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ContainerDetailPage *page = f.openDetail(c.container);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->locationTitle(), c.title);
        // At the home yard there is nothing to move, so the button does not exist and the accessor
        // returns null.
        EXPECT_EQ(page->homeButton() != nullptr, c.homeButton);
        EXPECT_TRUE(page->siteButton()->isVisibleTo(page));
        EXPECT_EQ(page->chipTexts(), c.chips);
        // One fixture serves all cases. Waiting until the page is gone keeps the next case from
        // finding the old one on top.
        f.router->pop();
        ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
    }
}

TEST(ContainerDetailPageTest, ARefusedDeleteOrMoveShowsTheServersTextAndThePageStays)
{
    DetailRoute f;
    ContainerDetailPage *page = f.openDetail(gone());
    f.confirmDelete();
    // The notice alone is not enough: the button has to be usable again as well, which marks the
    // end of the refused delete.
    ASSERT_TRUE(waitFor([&] { return !f.notice().isEmpty() && page->deleteButton()->isEnabled(); }, 15000));
    EXPECT_NE(f.notice(), u"Container gelöscht"_s);
    // Comparing pointers shows that the page itself stayed, not that an equal one was opened in
    // its place.
    EXPECT_EQ(f.detailPage(), page);
    testsupport::shoot(f.window, u"container_detail_refused"_s);

    page->homeButton()->click();
    ASSERT_TRUE(waitFor([&] { return f.notice() != u"Container gelöscht"_s; }));
    // The move's request has to be finished before the checks below, or they would pass simply
    // because no answer had come yet.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_NE(f.notice(), u"Container wurde zum Heimatstandort verschoben"_s);
    EXPECT_EQ(f.detailPage(), page);
    EXPECT_TRUE(page->homeButton()->isEnabled());
}

TEST(ContainerDetailPageTest, ADeleteWaitsForTheServerThenClosesAndTheListReloads)
{
    // Created before the fixture, so the first load of the list can already hold it.
    const ContainerModel container = stored();
    DetailRoute f;
    ContainerListContent *list = f.listPage()->listContent();
    // Searches the current list at each call, since a reload can shift or drop the row; -1 means
    // the container is not listed.
    const auto rowOf = [&] {
        for (int row = 0; row < list->containers().size(); ++row)
            if (list->containers().at(row).id == container.id)
                return row;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return rowOf() >= 0; }));
    // Opened from its card, so the list reloads when the page closes.
    Q_EMIT list->listView()->tapped(rowOf());
    ASSERT_TRUE(waitFor([&] { return f.detailPage() != nullptr; }));
    f.confirmDelete();
    ASSERT_TRUE(waitFor([&] { return f.notice() == u"Container gelöscht"_s; }, 15000))
        << f.notice().toStdString();
    ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
    // Exactly one, so the confirmed click did not send the delete twice.
    EXPECT_EQ(f.containerRequests("DELETE").size(), 1);
    ASSERT_TRUE(f.waitIdle());
    // the reloaded list's models are made on the worker after its last page has come
    EXPECT_TRUE(waitFor([&] { return rowOf() < 0; }));
    for (const auto &c : list->containers())
        EXPECT_NE(c.id, container.id);
}

TEST(ContainerDetailPageTest, MovingHomeClearsTheSiteOnTheServer)
{
    // The site is a real record, so the container starts with a reference for the move to clear.
    const QJsonObject site = TestServer::shared().createRecord(
        u"construction_sites"_s, constructionSiteBody({.nickname = u"Ring"_s, .status = u"aktiv"_s}, true));
    const ContainerModel container = stored(idOf(site));
    DetailRoute f;
    f.openDetail(container)->homeButton()->click();
    ASSERT_TRUE(
        waitFor([&] { return f.notice() == u"Container wurde zum Heimatstandort verschoben"_s; }, 15000));
    ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
    // Read back from the server, because the closing page and its notice do not prove what was
    // stored.
    const auto record = ContainerModel::fromRecord(
        pb::RecordModel(TestServer::shared().getRecord(u"containers"_s, container.id)));
    EXPECT_TRUE(record.isAtHomebase);
    // A null and an empty QString compare equal, so either form of no site passes.
    EXPECT_EQ(record.currentSiteId, QString());
}
