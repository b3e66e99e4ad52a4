/*
 * Covers the equipment detail page, form, list and map, from what they display to what they send.
 * Some tests go through the route fixture; others build a page directly with a cubit of their own,
 * which lets them inspect its state or give it a failing client. Saves pass through a recording
 * proxy where the request body matters. Because the server is shared, list tests mark their
 * records with a unique tag and search for it. Loads and saves finish later, so the tests wait for
 * an idle client, a cubit state or a page change before asserting.
 */
#include "core/map/map_view.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/search_field.h"
#include "features/equipment/presentation/cubits/equipment_form_cubit.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/pages/equipment_detail_page.h"
#include "features/equipment/presentation/pages/equipment_form_page.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "ui/equipment/equipment_route_fixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The address is the same for all sites; id and position vary, and the nickname ends in the id so
// that sites can be told apart by their title. Nothing is stored on the server.
ConstructionSiteModel siteAt(const QString &id, double latitude, double longitude)
{
    ConstructionSiteModel site;
    site.id = id;
    site.nickname = u"Neubau "_s + id;
    site.street = u"Ringstraße"_s;
    site.postalCode = u"04109"_s;
    site.city = u"Leipzig"_s;
    site.latitude = latitude;
    site.longitude = longitude;
    return site;
}

// The common starting point: at the home yard, without site, rate or notes. Tests change just the
// fields they are about. It exists in memory alone, so actions that need a stored record have to
// supply one.
EquipmentModel plainItem()
{
    EquipmentModel e;
    e.id = u"e1"_s;
    e.identifier = u"EQ-001"_s;
    e.name = u"CAT 320"_s;
    e.category = EquipmentCategory::bagger;
    e.isAtHomebase = true;
    return e;
}

// The body of the last create or update the proxy passed on.
QJsonObject lastWriteBody(const RecordingProxy &proxy)
{
    const auto requests = proxy.requests();
    // Walks from the newest request back and skips reads that came after the write. With no write
    // at all the result is an empty object.
    for (auto it = requests.crbegin(); it != requests.crend(); ++it)
        if (it->method == "POST" || it->method == "PATCH")
            return QJsonDocument::fromJson(it->body).object();
    return {};
}

// Counts creates and updates in any collection; each comparison adds 0 or 1.
int writeCount(const RecordingProxy &proxy)
{
    int count = 0;
    for (const auto &request : proxy.requests())
        count += request.method == "POST" || request.method == "PATCH";
    return count;
}

} // namespace

TEST(EquipmentDetailPage, ShowsPlaceRateDatesAndNotesAsTheItemHoldsThem)
{
    EquipmentRoute f;
    auto cubit = std::make_shared<EquipmentListCubit>(f.registry.get<EquipmentRepository>());
    const auto site = siteAt(u"site00000000001"_s, 51.34, 12.37);

    // The change is applied to a fresh plain item, and the other fields are what the page should
    // then show. Empty texts and lists mean that the line is absent.
    struct Case {
        const char *what;
        std::function<void(EquipmentModel &)> change;
        QString placeTitle;
        bool opensSite;
        QString rate;
        QStringList dates;
        bool notes;
    };
    const QList<Case> cases{
        {"at home with a stored site shows the home yard",
         [&site](EquipmentModel &e) {
             // The home flag stays on, so the site set here must not show: the flag wins over a
             // stored site.
             e.currentSiteId = site.id;
             e.currentSite = site;
         },
         u"Homebase (Vorlin Recycling)"_s,
         false,
         QString(),
         {},
         false},
        {"away without an expanded site is unknown",
         [](EquipmentModel &e) {
             // The id alone gives neither a name nor a page to open, because the site's data is
             // not there.
             e.isAtHomebase = false;
             e.currentSiteId = u"site00000000001"_s;
         },
         u"Standort unbekannt"_s,
         false,
         QString(),
         {},
         false},
        {"away on a site, only an end date, a rate and notes",
         [&site](EquipmentModel &e) {
             e.isAtHomebase = false;
             e.currentSiteId = site.id;
             e.currentSite = site;
             // With no start set, the text has just the end: 3 July 2026 becomes "Einsatz bis
             // 03.07.2026".
             e.assignmentEnd = QDateTime(QDate(2026, 7, 3), QTime(0, 0), Qt::UTC);
             // Shown with two decimals and a point, so 12.5 reads 12.50.
             e.dailyRentalRate = 12.5;
             e.notes = u"Schaufel tauschen"_s;
         },
         site.nickname,
         true,
         u"Tagessatz (€): 12.50 €"_s,
         {u"Einsatz bis 03.07.2026"_s},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that no change carries over to the next.
        EquipmentModel item = plainItem();
        c.change(item);
        EquipmentDetailPage page(item, cubit, *f.router);
        EXPECT_EQ(page.placeTitle(), c.placeTitle);
        EXPECT_EQ(page.placeOpensSite(), c.opensSite);
        EXPECT_EQ(page.rateText(), c.rate);
        EXPECT_EQ(page.assignmentTexts(), c.dates);
        EXPECT_EQ(page.headings().contains(u"Notizen"_s), c.notes);
        // The address belongs to a place that is a site; the other cases make no claim about the
        // subtitle.
        if (c.opensSite) {
            EXPECT_EQ(page.placeSubtitle(), site.fullAddress());
        }
    }
}

TEST(EquipmentDetailPage, ARefusedDeleteStaysWithTheServersText)
{
    EquipmentRoute f;
    EquipmentModel gone = plainItem();
    // The server has no record with this id, so the delete is refused as not found.
    gone.id = u"nosuchequipmnt1"_s;
    auto *page = f.open<EquipmentDetailPage>(u"/equipment/"_s + gone.id, gone);
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    ASSERT_TRUE(waitFor([&f] { return !f.notice().isEmpty(); }));
    EXPECT_EQ(f.notice(), u"Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."_s);
    EXPECT_EQ(f.top<EquipmentDetailPage>(), page);
    // Both buttons have to work again after the refusal, or the user would be stuck on a page
    // without actions.
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->editButton()->isEnabled());
}

TEST(EquipmentDetailPage, AGrantedDeleteClosesThePageAndTheListReloadsWithoutTheItem)
{
    auto &server = TestServer::shared();
    // The tag is both the record's identifying text and the search term, which leaves exactly one
    // row whatever else the shared server holds.
    const QString tag = unique(u"DEL"_s);
    // Has to exist before the fixture starts, since the list is loaded once and then searched.
    const auto record = createEquipmentRecord(tag);
    EquipmentRoute f;
    ASSERT_TRUE(f.waitLoaded());
    f.listPage()->searchField()->setText(tag);
    ASSERT_EQ(f.listPage()->shownEquipment().size(), 1);
    // Opened by tapping its row, the way a user does, so the list is involved when the page
    // closes.
    f.listPage()->listContent()->listView()->tapRow(0);
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentDetailPage>() != nullptr; }));
    auto *page = f.top<EquipmentDetailPage>();
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    ASSERT_TRUE(waitFor([&f] { return f.top<EquipmentDetailPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Gerät gelöscht"_s);
    // Asked of the server directly, so the result does not depend on what the app shows.
    EXPECT_EQ(server.admin("GET", u"/api/collections/equipment/records/"_s + record.id).status, 404);
    // The search stays and applies to the list read after the delete.
    ASSERT_TRUE(f.waitLoaded());
    EXPECT_TRUE(waitFor([&f] { return f.listPage()->shownEquipment().isEmpty(); }));
    EXPECT_TRUE(f.listPage()->listContent()->showsEmpty());
}

TEST(EquipmentFormPage, SitesThatFailKeepTheStoredSiteAndAFailedSaveKeepsTheForm)
{
    EquipmentRoute f;
    // A client whose every request is refused: the sites and the save both fail.
    auto store = std::make_shared<pb::AuthStore>();
    pb::PbClient dead(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto cubit = std::make_shared<EquipmentFormCubit>(std::make_shared<EquipmentRepository>(dead));
    EquipmentModel stored = plainItem();
    stored.isAtHomebase = false;
    stored.currentSiteId = u"site00000000001"_s;
    // The site's data comes with the item, which is what lets the form name it although the list
    // of sites cannot be loaded.
    stored.currentSite = siteAt(stored.currentSiteId, 51.3, 12.4);
    stored.isRentable = true;
    stored.dailyRentalRate = 45;

    EquipmentFormPage page(cubit, *f.router, stored);
    page.resize(800, 1000);
    page.show();
    ASSERT_TRUE(waitFor([&page] { return page.sitesFailedBanner()->isVisible(); }));
    const auto sites = page.siteField()->items();
    // The single entry is made from the stored item, so the selection survives and a save would
    // not lose the site.
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites.at(0).label, stored.currentSite->nickname);
    EXPECT_EQ(page.siteField()->value().toString(), stored.currentSiteId);
    // The number is turned into text for the field: 45 is shown as "45.0".
    EXPECT_EQ(page.form()->value(u"dailyRentalRate"_s).toString(), u"45.0"_s);
    EXPECT_TRUE(page.rateField()->isVisibleTo(&page));

    // The retry asks again; a second failure keeps the banner and the stored site.
    page.sitesRetryButton()->click();
    // Waits on the failing client itself, because this page's requests do not go through the
    // fixture's client.
    ASSERT_TRUE(waitIdle(dead));
    EXPECT_TRUE(page.sitesFailedBanner()->isVisible());
    EXPECT_EQ(page.siteField()->value().toString(), stored.currentSiteId);

    // Typed with blanks on purpose: a failed save must leave the text exactly as it was entered,
    // trimming included.
    page.form()->setValue(u"name"_s, u"  CAT 330  "_s);
    // The second round shows that a failed save leaves the form ready for another.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        page.save();
        // This would hold at once if the error of the previous round were still the state, so each
        // round has to end outside it.
        ASSERT_TRUE(waitFor([&cubit] { return std::holds_alternative<EquipmentFormError>(cubit->state()); }));
        EXPECT_FALSE(Notices::currentText(&page).isEmpty());
        EXPECT_TRUE(page.form()->isEnabled());
        EXPECT_FALSE(page.saveButton()->isBusy());
        EXPECT_EQ(page.form()->value(u"name"_s).toString(), u"  CAT 330  "_s);
        EXPECT_EQ(page.siteField()->value().toString(), stored.currentSiteId);
        EXPECT_EQ(page.siteField()->items().size(), 1);
        // The save has to be over before the retry, so that the two do not overlap.
        ASSERT_TRUE(waitIdle(dead));
        // Out of the error state, so the next failure shows again.
        page.sitesRetryButton()->click();
        ASSERT_TRUE(waitIdle(dead));
    }
}

TEST(EquipmentFormPage, SavesWhatTheSwitchesAllowAsTheServerStoresIt)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    // The fixture's client talks to the proxy, so the body of each save can be read back as it was
    // sent.
    EquipmentRoute f(proxy.url());
    ConstructionSiteInput site;
    site.nickname = unique(u"Aktiv"_s);
    site.status = wireString(ConstructionSiteStatus::aktiv);
    const QString siteId =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));

    // The entries are a list and not a map, because a switch may appear twice and its position
    // changes the result.
    struct Case {
        const char *what;
        QList<QPair<QString, QVariant>> entries; // in the order a user makes them
        QJsonObject expected;                    // keys of the body that must hold these values
    };
    // The first case names the defaults. Both "12,50" and "12.5" become the number 12.5. Switching
    // rentable off sends 0 although 30 was typed, and returning to the home yard sends null for
    // the site chosen before. The dates are sent as entered, even with 30 June as start and 1 June
    // as end.
    const QList<Case> cases{
        {"only name and number",
         {{u"name"_s, u"  CAT 320  "_s}},
         {{u"name"_s, u"CAT 320"_s},
          {u"category"_s, u"bagger"_s},
          {u"status"_s, u"verfuegbar"_s},
          {u"is_rentable"_s, false},
          {u"daily_rental_rate"_s, 0},
          {u"is_at_homebase"_s, true},
          {u"current_site"_s, QJsonValue::Null},
          {u"assignment_start"_s, QJsonValue::Null},
          {u"assignment_end"_s, QJsonValue::Null},
          {u"notes"_s, QJsonValue::Null}}},
        {"a rate typed with a comma",
         {{u"isRentable"_s, true}, {u"dailyRentalRate"_s, u"12,50"_s}},
         {{u"is_rentable"_s, true}, {u"daily_rental_rate"_s, 12.5}}},
        {"a rate typed with a point",
         {{u"isRentable"_s, true}, {u"dailyRentalRate"_s, u"12.5"_s}},
         {{u"daily_rental_rate"_s, 12.5}}},
        {"rentable without a rate",
         {{u"isRentable"_s, true}},
         {{u"is_rentable"_s, true}, {u"daily_rental_rate"_s, 0}}},
        {"rentable switched off after a rate",
         {{u"isRentable"_s, true}, {u"dailyRentalRate"_s, u"30"_s}, {u"isRentable"_s, false}},
         {{u"is_rentable"_s, false}, {u"daily_rental_rate"_s, 0}}},
        {"in maintenance", {{u"status"_s, u"in_wartung"_s}}, {{u"status"_s, u"in_wartung"_s}}},
        {"away on a site with the end before the start",
         {{u"isAtHomebase"_s, false},
          {u"currentSiteId"_s, siteId},
          {u"assignmentStart"_s, QDate(2026, 6, 30)},
          {u"assignmentEnd"_s, QDate(2026, 6, 1)},
          {u"notes"_s, u"  Mit Fahrer  "_s}},
         {{u"is_at_homebase"_s, false},
          {u"current_site"_s, siteId},
          {u"assignment_start"_s, u"2026-06-30"_s},
          {u"assignment_end"_s, u"2026-06-01"_s},
          {u"notes"_s, u"Mit Fahrer"_s}}},
        {"back at the home yard drops the site",
         {{u"isAtHomebase"_s, false}, {u"currentSiteId"_s, siteId}, {u"isAtHomebase"_s, true}},
         {{u"is_at_homebase"_s, true}, {u"current_site"_s, QJsonValue::Null}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new cubit and page for each case, so the form starts from its defaults and the success
        // below belongs to this save.
        auto cubit = std::make_shared<EquipmentFormCubit>(f.registry.get<EquipmentRepository>());
        EquipmentFormPage page(cubit, *f.router);
        page.resize(800, 1000);
        page.show();
        // Unique per case and padded with blanks on both sides, which the request must not
        // contain.
        const QString identifier = unique(u"  EQ-"_s) + u" "_s;
        page.form()->setValue(u"identifier"_s, identifier);
        // A name to save with; the first case replaces it with its own.
        page.form()->setValue(u"name"_s, u"Gerät"_s);
        ASSERT_TRUE(f.waitIdle()); // the sites have arrived
        for (const auto &[key, value] : c.entries)
            page.form()->setValue(key, value);
        page.save();
        ASSERT_TRUE(waitFor([&cubit] {
            return std::holds_alternative<EquipmentFormSuccess>(cubit->state());
        })) << Notices::currentText(&page).toStdString();
        // The earlier cases have finished by now, so the last write is the one just made.
        const QJsonObject body = lastWriteBody(proxy);
        // The identifier and the ten keys listed in the first case make 11. A field added to the
        // body has to be counted here.
        EXPECT_EQ(body.size(), 11);
        EXPECT_EQ(body.value(u"identifier"_s).toString(), identifier.trimmed());
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // A key missing from the body gives an undefined value, which is not equal to null, so
            // an expected null has to be sent explicitly.
            const QJsonValue sent = body.value(it.key());
            // The fallback of -1 keeps a missing or non-numeric value from passing as an expected
            // 0.
            if (it.value().isDouble())
                EXPECT_EQ(sent.toDouble(-1), it.value().toDouble()) << it.key().toStdString();
            else
                EXPECT_EQ(sent, it.value()) << it.key().toStdString();
        }
    }
}

TEST(EquipmentFormPage, AwayFromTheHomeYardWithoutASiteIsNotSaved)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    EquipmentRoute f(proxy.url());
    auto cubit = std::make_shared<EquipmentFormCubit>(f.registry.get<EquipmentRepository>());
    EquipmentFormPage page(cubit, *f.router, plainItem()); // stored at the home yard, site id empty
    page.resize(800, 1000);
    page.show();
    EXPECT_FALSE(page.siteField()->isVisibleTo(&page));
    ASSERT_TRUE(f.waitIdle());
    page.form()->setValue(u"isAtHomebase"_s, false);
    EXPECT_TRUE(page.siteField()->isVisibleTo(&page));
    // Taken once the client is idle, so that any difference comes from the save below.
    const int writesBefore = writeCount(proxy);
    page.save();
    // Checked without waiting: the form refuses by itself and needs no answer from the server.
    EXPECT_EQ(Notices::currentText(&page), u"Bitte wählen Sie eine Baustelle aus"_s);
    // Gives a request that was sent after all the time to be recorded before the second count.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(writeCount(proxy), writesBefore);
    // The cubit is still in its initial state, so the refused save left no trace in it.
    EXPECT_TRUE(std::holds_alternative<EquipmentFormInitial>(cubit->state()));
}

TEST(EquipmentListPage, ChipsCountAllWhileTheSearchNarrowsTheChosenCategory)
{
    const QString tag = unique(u"CH"_s);
    // Two rollers and one crane under the same tag: the search alone finds three, and the roller
    // category narrows them to two.
    createEquipmentRecord(tag + u"-1"_s, {.category = EquipmentCategory::walze});
    createEquipmentRecord(tag + u"-2"_s, {.category = EquipmentCategory::walze});
    createEquipmentRecord(tag + u"-3"_s, {.category = EquipmentCategory::kran});
    EquipmentRoute f;
    ASSERT_TRUE(f.waitLoaded());
    auto *page = f.listPage();
    // Finds a chip by the start of its text, as the count in brackets varies. The search runs
    // again at each call, so no pointer is kept across a reload; null means there is no such chip.
    const auto chipNamed = [page](const QString &prefix) -> FilterChip * {
        for (auto *chip : page->categoryChips())
            if (chip->text().startsWith(prefix))
                return chip;
        return nullptr;
    };
    ASSERT_NE(chipNamed(u"Alle ("_s), nullptr);
    EXPECT_TRUE(chipNamed(u"Alle ("_s)->isChecked());

    page->searchField()->setText(tag);
    EXPECT_EQ(page->shownEquipment().size(), 3);
    ASSERT_NE(chipNamed(u"Walze ("_s), nullptr);
    // Kept to compare after the category is chosen; the number itself depends on what the server
    // holds.
    const QString allText = chipNamed(u"Alle ("_s)->text();
    chipNamed(u"Walze ("_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->shownEquipment().size() == 2; }));
    for (const auto &item : page->shownEquipment())
        EXPECT_EQ(item.category, EquipmentCategory::walze);
    EXPECT_EQ(chipNamed(u"Alle ("_s)->text(), allText); // counts ignore the search and the choice
    EXPECT_TRUE(chipNamed(u"Walze ("_s)->isChecked());
    chipNamed(u"Walze ("_s)->click(); // choosing it again keeps it
    // A chip that stays checked gives no change to wait for, so pending work gets time to run
    // before the check.
    settle();
    EXPECT_TRUE(chipNamed(u"Walze ("_s)->isChecked());

    // Clearing the search shows the whole category; a reload clears the category.
    page->searchField()->clearAction()->trigger();
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    // The size is not checked here, as other tests may have stored rollers too.
    for (const auto &item : page->shownEquipment())
        EXPECT_EQ(item.category, EquipmentCategory::walze);
    QToolButton *refresh = nullptr;
    // The button has no accessor on the page, so it is found by its tooltip.
    for (auto *button : page->findChildren<QToolButton *>())
        if (button->toolTip() == u"Aktualisieren"_s)
            refresh = button;
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    ASSERT_TRUE(f.waitLoaded());
    // Each lookup can return null while the list reloads, so the chip is tested before it is used.
    ASSERT_TRUE(waitFor([&] { return chipNamed(u"Alle ("_s) && chipNamed(u"Alle ("_s)->isChecked(); }));
    EXPECT_FALSE(chipNamed(u"Walze ("_s)->isChecked());
    // At least the three tagged items, as the search is empty and the category is back to all.
    EXPECT_GE(page->shownEquipment().size(), 3);
}

TEST(EquipmentMapContent, MarksSitesWithAPositionAndCountsTheRest)
{
    const auto north = siteAt(u"north0000000001"_s, 51.4, 12.3);
    // A position of 0, 0 counts as none, so this site gets no marker.
    const auto nowhere = siteAt(u"nowhere00000001"_s, 0, 0);
    const auto onSite = [](const QString &id, const ConstructionSiteModel &site) {
        EquipmentModel e = plainItem();
        e.id = id;
        e.isAtHomebase = false;
        e.currentSiteId = site.id;
        e.currentSite = site;
        return e;
    };
    // Away from home and without any site, so neither a marker nor a site can stand for it.
    EquipmentModel lost = plainItem();
    lost.id = u"lost"_s;
    lost.isAtHomebase = false;
    std::optional<ConstructionSiteModel> opened;
    EquipmentMapContent map(MapSettings::fromBuild(),
                            [&opened](const ConstructionSiteModel &site) { opened = site; });
    // The home yard keeps its marker even when no equipment is there.
    EXPECT_EQ(map.mapView()->markers().size(), 1); // the home yard, with 0
    // The line for missing positions is left out as long as its count is zero.
    EXPECT_EQ(map.legendLines(),
              (QStringList{u"Heimatstandort: 0"_s, u"Auf Baustellen: 0"_s, u"Gesamt: 0"_s}));

    // Of the five items, one is at home and three count as on sites, so the remaining one appears
    // in the total alone. Two items lack a position, one by its site and one for want of a site,
    // yet Ohne GPS counts 1.
    map.setEquipment(
        {plainItem(), onSite(u"a"_s, north), onSite(u"b"_s, north), onSite(u"c"_s, nowhere), lost});
    const auto markers = map.mapView()->markers();
    ASSERT_EQ(markers.size(), 2); // home and the site with a position
    EXPECT_EQ(markers.at(0).detail, u"1"_s);
    EXPECT_EQ(markers.at(1).id, north.id);
    // Items on the same site share one marker, and its detail is their number: a and b give 2.
    EXPECT_EQ(markers.at(1).detail, u"2"_s);
    EXPECT_EQ(map.legendLines(), (QStringList{u"Heimatstandort: 1"_s, u"Auf Baustellen: 3"_s, u"Gesamt: 5"_s,
                                              u"Ohne GPS: 1"_s}));
    // Emits the map's own signal instead of clicking at a pixel. Index and id both belong to the
    // site marker, and the callback must receive that site's model.
    Q_EMIT map.mapView()->markerTapped(1, north.id);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->id, north.id);

    EquipmentListContent list({});
    EXPECT_TRUE(list.showsEmpty());
    list.setEquipment({lost});
    EXPECT_FALSE(list.showsEmpty());
    // The list still shows an item without a known place and says so in the card's second
    // subtitle.
    EXPECT_EQ(list.listView()->cardModel()->card(0).subtitles.value(1), u"Unbekannt"_s);
}
