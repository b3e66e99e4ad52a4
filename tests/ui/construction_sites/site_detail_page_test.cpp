/*
 * Checks what the construction site detail page shows for a given model and how it behaves while a
 * site is being deleted. The display tests build the page straight from a model, and the others
 * push it through the router with the model as payload. Deleting goes through a separate
 * confirmation dialog, which answerDialog finds and clicks; after that a test waits for the page
 * to close or for a notice. The server is asked directly whether the site is really gone.
 */
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/site_icon_chip.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "features/construction_sites/presentation/pages/construction_site_detail_page.h"
#include "ui/construction_sites/sites_route_fixture.h"

#include "core/map/map_view.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Fixed to UTC so that the moment does not depend on the time zone of the machine running the
// test.
QDateTime utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

// An address and nothing more: no dates, region, client, user or notes. A test adds what it wants
// to see, and everything else counts as not set.
ConstructionSiteModel plainSite()
{
    ConstructionSiteModel s;
    s.id = u"s1"_s;
    s.nickname = u"Abriss Nord"_s;
    s.street = u"Ringstraße"_s;
    s.houseNumber = u"4"_s;
    s.postalCode = u"04109"_s;
    s.city = u"Leipzig"_s;
    return s;
}

// Answers the open confirmation dialog.
bool answerDialog(bool confirm)
{
    ConfirmDialog *dialog = nullptr;
    // Searches the top-level windows first and then all widgets, so a dialog embedded in another
    // window is found too. The visibility check skips a dialog that was answered earlier but not
    // yet destroyed, which matters where one test opens the dialog twice.
    if (!waitFor([&dialog] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ConfirmDialog *>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *d = qobject_cast<ConfirmDialog *>(w); d && d->isVisible())
                        dialog = d;
            return dialog != nullptr;
        }))
        return false;
    // Read before the click, since answering may destroy the dialog.
    EXPECT_EQ(dialog->title(), u"Wirklich löschen?"_s);
    EXPECT_EQ(dialog->text(), u"Diese Aktion kann nicht rückgängig gemacht werden."_s);
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    // True means the button was clicked, not that its effect has happened; the caller has to wait
    // for that.
    return true;
}

} // namespace

TEST(ConstructionSiteDetailPage, ShowsThePlanningRegionAndResponsibleUserAsStored)
{
    // For the optional values, nullopt means that the row is absent, while a string is the text
    // the row must show.
    struct Case {
        const char *what;
        std::function<void(ConstructionSiteModel &)> change;
        QString start, end;
        std::optional<QString> duration;
        std::optional<QString> kreis;
        bool geography;
        QString responsible;
    };
    // The duration is the difference between the two dates without counting the last day: 1 to 31
    // March gives 30. From 8 to 17 o'clock on the same day gives 0.
    const QList<Case> cases{
        {"nothing planned", [](ConstructionSiteModel &) {}, u"Nicht festgelegt"_s, u"Nicht festgelegt"_s,
         std::nullopt, std::nullopt, false, u"Kein Verantwortlicher zugewiesen"_s},
        {"1 to 31 March, only a district, an unnamed user",
         [](ConstructionSiteModel &s) {
             s.plannedStart = utc(2024, 3, 1);
             s.plannedEnd = utc(2024, 3, 31);
             s.kreis = u"Nordsachsen"_s;
             s.responsibleUserId = u"u1"_s;
             // A user is assigned but has no name: the text must then be empty and not claim that
             // nobody is responsible.
             s.responsibleUserName = QString();
         },
         u"01.03.2024"_s, u"31.03.2024"_s, u"30 Tage"_s, u"Nordsachsen"_s, true, QString()},
        {"same day",
         [](ConstructionSiteModel &s) {
             s.plannedStart = utc(2024, 3, 1, 8);
             s.plannedEnd = utc(2024, 3, 1, 17);
             s.responsibleUserName = u"Erika"_s;
         },
         u"01.03.2024"_s, u"01.03.2024"_s, u"0 Tage"_s, std::nullopt, false, u"Erika"_s},
    };
    SitesRoute f;
    auto cubit = std::make_shared<ConstructionSiteListCubit>(f.registry.get<ConstructionSiteRepository>());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, because change writes into it and dates from one case would
        // otherwise reach the next.
        ConstructionSiteModel site = plainSite();
        c.change(site);
        ConstructionSiteDetailPage page(site, cubit, *f.router);
        EXPECT_EQ(page.rowValue(u"Straße"_s), u"Ringstraße 4"_s);
        EXPECT_EQ(page.rowValue(u"PLZ / Stadt"_s), u"04109 Leipzig"_s);
        EXPECT_EQ(page.rowValue(u"Ortsteil"_s), std::nullopt);
        EXPECT_EQ(page.rowValue(u"Geplanter Start"_s), c.start);
        EXPECT_EQ(page.rowValue(u"Geplantes Ende"_s), c.end);
        EXPECT_EQ(page.rowValue(u"Dauer"_s), c.duration);
        EXPECT_EQ(page.rowValue(u"Kreis"_s), c.kreis);
        EXPECT_EQ(page.rowValue(u"Land"_s), std::nullopt);
        // One region field is enough for the heading: the second case sets nothing but the
        // district.
        EXPECT_EQ(page.headings().contains(u"Geografie"_s), c.geography);
        EXPECT_FALSE(page.headings().contains(u"Kunde"_s)); // no expanded client
        EXPECT_EQ(page.clientCard(), nullptr);
        EXPECT_EQ(page.responsibleText(), c.responsible);
    }
}

// The first half reads a page built by hand, the second opens the same site through the router to
// follow the click on the client card.
TEST(ConstructionSiteDetailPage, ChipsFollowStatusAndTypeAndTheClientCardOpensTheClient)
{
    SitesRoute f;
    auto cubit = std::make_shared<ConstructionSiteListCubit>(f.registry.get<ConstructionSiteRepository>());
    ConstructionSiteModel site = plainSite();
    site.status = ConstructionSiteStatus::pausiert;
    site.siteType = SiteType::lieferadresse;
    ClientModel client;
    client.id = u"c9"_s;
    client.name = u"Max"_s;
    client.companyName = u"Bau GmbH"_s;
    client.isCompany = true;
    // The client exists in this model only and is not created on the server, so the end of the
    // test checks the location reached and not the client's data.
    site.client = client;
    site.notes = u"Zufahrt über den Hof"_s;

    // Created without a parent, so the test deletes it itself, before the router opens a page of
    // its own for the same site.
    auto *page = new ConstructionSiteDetailPage(site, cubit, *f.router);
    const auto chips = page->chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), u"Pausiert"_s);
    EXPECT_EQ(chips[0]->foreground(), QColor::fromRgba(0xFFFF9800));
    EXPECT_EQ(chips[1]->text(), u"Lieferadresse"_s);
    // The marker must have the colour of the status chip. value(0) yields a default marker for an
    // empty list, so a missing marker fails the check instead of reading out of range.
    EXPECT_EQ(page->map()->markers().value(0).color, QColor::fromRgba(0xFFFF9800));
    // The full list in order: notes and client have headings because they are set, and there is
    // none for the geography because no region field is.
    EXPECT_EQ(page->headings(),
              (QStringList{u"Kunde"_s, u"Adresse"_s, u"Planung"_s, u"Verantwortlicher"_s, u"Notizen"_s}));
    ASSERT_NE(page->clientCard(), nullptr);
    delete page;

    // Through the route, the card opens the client with the expanded record.
    f.router->push(u"/construction-sites/s1"_s, site);
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() != nullptr; }));
    QTest::mouseClick(f.top<ConstructionSiteDetailPage>()->clientCard(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitFor([&f] { return f.router->currentLocation() == u"/clients/c9"_s; }));
}

// Goes through the dialog twice on the same page, first cancelling and then confirming, and asks
// the server after each.
TEST(ConstructionSiteDetailPage, DeleteClosesThePageOnlyOnceTheServerHasDeletedTheSite)
{
    auto &server = TestServer::shared();
    const auto record = createSiteRecord(unique(u"Weg"_s));
    const auto site = ConstructionSiteModel::fromRecord(pb::RecordModel(record));
    SitesRoute f;
    f.router->push(u"/construction-sites/"_s + site.id, site);
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() != nullptr; }));
    // Used only while the page is open; once it has closed, the checks go through the router and
    // the server, since the page may be destroyed by then.
    auto *page = f.top<ConstructionSiteDetailPage>();
    EXPECT_EQ(page->accessibleName(), site.nickname);

    // "Abbrechen" only closes the dialog.
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(false));
    // Gives a deletion sent by mistake time to finish, so that the 200 below means something.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.top<ConstructionSiteDetailPage>(), page);
    EXPECT_EQ(server.admin("GET", u"/api/collections/construction_sites/records/"_s + site.id).status, 200);

    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    // This state lasts only until the server answers, so the two checks after it must follow
    // without another wait in between.
    ASSERT_TRUE(waitFor([page] { return page->isDeleting(); }, 1000));
    EXPECT_EQ(f.top<ConstructionSiteDetailPage>(), page); // still open while the server works
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Baustelle gelöscht"_s);
    EXPECT_EQ(server.admin("GET", u"/api/collections/construction_sites/records/"_s + site.id).status, 404);
}

TEST(ConstructionSiteDetailPage, ARefusedDeleteShowsTheServersMessageAndStays)
{
    ConstructionSiteModel gone = plainSite();
    // No record with this id is created. The page opens all the same because the model travels
    // with the route, and the deletion is what fails.
    gone.id = u"nosuchsite0001x"_s;
    SitesRoute f;
    f.router->push(u"/construction-sites/"_s + gone.id, gone);
    ASSERT_TRUE(waitFor([&f] { return f.top<ConstructionSiteDetailPage>() != nullptr; }));
    auto *page = f.top<ConstructionSiteDetailPage>();
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    ASSERT_TRUE(waitFor([&f] { return !f.notice().isEmpty(); }));
    EXPECT_EQ(f.notice(), u"Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."_s);
    EXPECT_EQ(f.top<ConstructionSiteDetailPage>(), page);
    // After a failure the page leaves its deleting state and the button works again, so the user
    // can retry.
    EXPECT_FALSE(page->isDeleting());
    EXPECT_TRUE(page->deleteButton()->isEnabled());
}
