/*
 * Covers the vehicle detail page, the vehicle form, and the map and list contents. Some tests
 * build a page or widget directly from a vehicle made in memory, which is enough for what is
 * shown. Others go through the route fixture and the shared test server, where deleting and saving
 * must have a real effect. Failures come from an id the server does not know and from a client
 * pointed at a port where nothing listens. In both cases the page has to stay usable and keep what
 * it held.
 */
#include "core/map/map_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/search_field.h"
#include "features/vehicles/presentation/cubits/vehicle_form_cubit.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/pages/vehicle_detail_page.h"
#include "features/vehicles/presentation/pages/vehicle_form_page.h"
#include "features/vehicles/presentation/widgets/container_type_checks.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"
#include "support/page_helpers.h"
#include "ui/vehicles/vehicles_route_fixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Sets just an id, a type and a nickname. Plate, position, driver and container types are left for
// the tests to add where they matter.
VehicleModel plainVehicle(VehicleType type)
{
    VehicleModel v;
    v.id = u"v1"_s;
    v.type = type;
    v.nickname = u"Großer Abroller"_s;
    return v;
}

} // namespace

TEST(VehicleDetailPage, ShowsPositionPlateAndCompatibilityAsTheVehicleHoldsThem)
{
    VehiclesRoute f;
    auto cubit = std::make_shared<VehicleListCubit>(f.registry.get<VehicleRepository>());

    VehicleModel tieflader = plainVehicle(VehicleType::tieflader);
    // An additional type is stored on purpose: the page must still list no container types for
    // this vehicle type.
    tieflader.additionalContainerTypes = {ContainerStructureType::m3};
    VehicleDetailPage bare(tieflader, cubit, *f.router);
    EXPECT_EQ(bare.map(), nullptr); // no position, no map and no position section
    EXPECT_EQ(bare.rowValue(u"Kennzeichen"_s), std::nullopt);
    EXPECT_EQ(bare.rowValue(u"Koordinaten"_s), std::nullopt);
    // The whole list of headings is compared, so a position section would be noticed here.
    EXPECT_EQ(bare.headings(), (QStringList{u"Zugewiesener Fahrer"_s, u"Kompatible Container"_s}));
    EXPECT_TRUE(bare.containerTexts(u"types"_s).isEmpty());

    VehicleModel semi = plainVehicle(VehicleType::sattelschlepper);
    semi.numberPlate = u"L-AB 1"_s;
    // Six decimals are given because the coordinates row shows six; 51.339696 must come back
    // without rounding.
    semi.latitude = 51.339696;
    semi.longitude = 12.373075;
    VehicleDetailPage placed(semi, cubit, *f.router);
    ASSERT_NE(placed.map(), nullptr);
    EXPECT_EQ(placed.rowValue(u"Kennzeichen"_s), u"L-AB 1"_s);
    EXPECT_EQ(placed.rowValue(u"Koordinaten"_s), u"51.339696, 12.373075"_s);
    // The vehicle has a position but no time for it, so that row is left out.
    EXPECT_EQ(placed.rowValue(u"Letzte Aktualisierung"_s), std::nullopt);
    EXPECT_EQ(placed.containerTexts(u"categories"_s), (QStringList{u"Abrollcontainer"_s, u"Kombi"_s}));
    EXPECT_EQ(placed.containerTexts(u"types"_s),
              (QStringList{u"C 6 (6 m³)"_s, u"C 15 (15 m³)"_s, u"C 33 (33 m³)"_s, u"Kombi 15 (15 m³)"_s}));

    VehicleModel skip = plainVehicle(VehicleType::absetzer);
    // The excluded type moves from one list to the other: six types remain compatible and one is
    // named as excluded.
    skip.excludedContainerTypes = {ContainerStructureType::m3};
    VehicleDetailPage skipPage(skip, cubit, *f.router);
    EXPECT_EQ(skipPage.containerTexts(u"types"_s).size(), 6);
    EXPECT_EQ(skipPage.containerTexts(u"excluded"_s), QStringList{u"M 3"_s});
}

TEST(VehicleDetailPage, ARefusedDeleteStaysWithTheServersText)
{
    VehiclesRoute f;
    VehicleModel gone = plainVehicle(VehicleType::abroller);
    // No record has this id, so the page opens from the vehicle passed along while the delete is
    // refused by the server.
    gone.id = u"nosuchvehicle01"_s;
    auto *page = f.open<VehicleDetailPage>(u"/vehicles/"_s + gone.id, gone);
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    ASSERT_TRUE(waitFor([&f] { return !f.notice().isEmpty(); }));
    EXPECT_EQ(f.notice(), u"Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."_s);
    // The same page object is still on top: it was neither closed nor opened anew. Its delete
    // button works again for another try.
    EXPECT_EQ(f.top<VehicleDetailPage>(), page);
    EXPECT_TRUE(page->deleteButton()->isEnabled());
}

TEST(VehicleDetailPage, AGrantedDeleteClosesThePageOnceTheServerHasDeleted)
{
    auto &server = TestServer::shared();
    VehiclesRoute f;
    const auto vehicle = createVehicleRecord(unique(u"Weg"_s));
    // The vehicle is handed over with the location, so this does not depend on the list having
    // loaded the new record.
    auto *page = f.open<VehicleDetailPage>(u"/vehicles/"_s + vehicle.id, vehicle);
    page->deleteButton()->click();
    ASSERT_TRUE(answerDialog(true));
    // Catches the state between the answer in the dialog and the server's reply, during which
    // editing is locked.
    ASSERT_TRUE(waitFor([page] { return page->isDeleting(); }, 1000));
    EXPECT_FALSE(page->editButton()->isEnabled());
    // The page may be destroyed once it closes, so from here on the router is asked and the page
    // pointer is left alone.
    ASSERT_TRUE(waitFor([&f] { return f.top<VehicleDetailPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Fahrzeug gelöscht"_s);
    EXPECT_EQ(server.admin("GET", u"/api/collections/vehicles/records/"_s + vehicle.id).status, 404);
}

TEST(VehicleFormPage, ListsThatFailKeepTheStoredChoicesAndAFailedSaveKeepsTheForm)
{
    VehiclesRoute f;
    // A client whose every request is refused: the lists and the save both fail.
    auto store = std::make_shared<pb::AuthStore>();
    // Nothing listens on the port, so every request fails at the connection and no reply from a
    // server is involved.
    pb::PbClient dead(QUrl(u"http://127.0.0.1:%1"_s.arg(unusedPort())), store);
    auto cubit = std::make_shared<VehicleFormCubit>(std::make_shared<VehicleRepository>(dead),
                                                    std::make_shared<PricingRepository>(dead));
    // A driver, a configuration and an exclusion are stored, so each of them can be lost if the
    // form relies on the lists it failed to load.
    VehicleModel stored = plainVehicle(VehicleType::absetzer);
    stored.assignedUserId = u"driver000000001"_s;
    stored.assignedUserName = u"Erika Muster"_s;
    stored.truckConfigurationId = u"truck0000000001"_s;
    stored.excludedContainerTypes = {ContainerStructureType::m3};

    VehicleFormPage page(cubit, *f.router, stored);
    page.resize(800, 900);
    page.show();
    // The banner marks the end of the failed loading; checked earlier, the fields might still
    // change.
    ASSERT_TRUE(waitFor([&page] { return page.listsFailedBanner()->isVisible(); }));
    EXPECT_TRUE(page.isCompatibilityExpanded()); // an exclusion is stored
    EXPECT_EQ(page.excludedChecks()->checked(), QList{ContainerStructureType::m3});
    const auto driverItems = page.driverField()->items();
    // Entry 1 is the stored driver. Its label comes from the name held by the vehicle, as no
    // driver list arrived.
    ASSERT_EQ(driverItems.size(), 2);
    EXPECT_EQ(driverItems.at(1).label, u"Erika Muster"_s);
    EXPECT_EQ(page.driverField()->value().toString(), stored.assignedUserId);
    EXPECT_EQ(page.configurationField()->value().toString(), *stored.truckConfigurationId);

    // The blanks are deliberate: after the failed save they must still be in the field, so
    // trimming may not alter what was typed.
    page.form()->setValue(u"nickname"_s, u"  Neu  "_s);
    page.save();
    // save() returns before the request has failed, so the checks wait for the error state.
    ASSERT_TRUE(waitFor([&cubit] { return std::holds_alternative<VehicleFormError>(cubit->state()); }));
    EXPECT_FALSE(Notices::currentText(&page).isEmpty());
    EXPECT_TRUE(page.form()->isEnabled());
    EXPECT_FALSE(page.saveButton()->isBusy());
    EXPECT_EQ(page.form()->value(u"nickname"_s).toString(), u"  Neu  "_s);
    EXPECT_EQ(page.driverField()->value().toString(), stored.assignedUserId);
    EXPECT_EQ(page.excludedChecks()->checked(), QList{ContainerStructureType::m3});

    // Another type drops the section and what was ticked in it.
    page.form()->setValue(u"type"_s, u"tieflader"_s);
    EXPECT_FALSE(page.compatibilitySection()->isVisibleTo(&page));
    // Going back to the first type does not bring the stored exclusion back: what was dropped with
    // the section stays dropped.
    page.form()->setValue(u"type"_s, u"absetzer"_s);
    EXPECT_TRUE(page.excludedChecks()->checked().isEmpty());
}

TEST(VehicleFormPage, ANewVehicleIsSavedTrimmedAndTheListReloadsWithIt)
{
    auto &server = TestServer::shared();
    VehiclesRoute f;
    // The first load has to be over, so that a match found later comes from the reload after
    // saving.
    ASSERT_TRUE(f.waitLoaded());
    const QString nickname = unique(u"Neu"_s);
    // Typed before the vehicle exists and in capitals: there is no match yet, and the later one
    // shows that case is ignored.
    f.listPage()->searchField()->setText(nickname.toUpper());
    f.listPage()->findChild<ExtendedFab *>()->click(); // the list reloads only when it opened the form
    ASSERT_TRUE(waitFor([&f] { return f.top<VehicleFormPage>() != nullptr; }));
    auto *form = f.top<VehicleFormPage>();
    form->form()->setValue(u"nickname"_s, QString(u"  "_s + nickname + u"  "_s));
    // A plate of nothing but blanks has to reach the server as an empty text.
    form->form()->setValue(u"numberPlate"_s, u"   "_s);
    form->save();
    ASSERT_TRUE(waitFor([&f] { return f.top<VehicleFormPage>() == nullptr; }));
    EXPECT_EQ(f.notice(), u"Fahrzeug gespeichert"_s);

    // The search stays and applies to the reloaded list, which now holds the vehicle.
    ASSERT_TRUE(waitFor([&f] { return f.listPage()->shownVehicles().size() == 1; }));
    const auto shown = f.listPage()->shownVehicles();
    ASSERT_EQ(shown.size(), 1);
    // Read from the server by the id of the shown vehicle, which ties the card in the list to the
    // stored record.
    const QJsonObject record = server.getRecord(u"vehicles"_s, shown.first().id);
    const auto stored = VehicleModel::fromRecord(pb::RecordModel(record));
    // The blanks around the name are gone, in contrast to the failed save, where the field keeps
    // them.
    EXPECT_EQ(stored.nickname, nickname);
    // the text as stored: the model reads an unknown type as this default too
    EXPECT_EQ(record.value(u"type"_s).toString(), wireString(VehicleType::abroller));
    EXPECT_EQ(stored.numberPlate, QString());
    EXPECT_EQ(stored.assignedUserId, QString());
    EXPECT_EQ(stored.excludedContainerTypes.size(), 0);
}

TEST(VehicleMapContent, MarksOnlyVehiclesWithAPositionAndCountsTheOthers)
{
    VehicleModel placed = plainVehicle(VehicleType::mietpark);
    placed.latitude = 51.3;
    placed.longitude = 12.4;
    VehicleModel unplaced = plainVehicle(VehicleType::abroller);
    // The two vehicles need different ids, as the marker is told apart by its id below.
    unplaced.id = u"v2"_s;
    VehicleMapContent map(MapSettings::fromBuild(), {});
    // The yard's marker is not a vehicle, so the count beside it stays at 0.
    EXPECT_EQ(map.map()->markers().size(), 1); // the home yard only
    EXPECT_EQ(map.withGpsText(), u"0 mit GPS"_s);
    EXPECT_EQ(map.withoutGpsText(), u"0 ohne GPS"_s);
    // Two vehicles give two markers, not three: the yard and the one with a position. The other
    // appears only in the count without GPS.
    map.setVehicles({placed, unplaced});
    ASSERT_EQ(map.map()->markers().size(), 2);
    // The yard keeps index 0, so vehicles start at index 1.
    EXPECT_EQ(map.map()->markers().at(1).id, placed.id);
    EXPECT_EQ(map.map()->markers().at(1).icon, u"construction"_s);
    EXPECT_EQ(map.withGpsText(), u"1 mit GPS"_s);
    EXPECT_EQ(map.withoutGpsText(), u"1 ohne GPS"_s);

    // The list counts as empty from the start, before any vehicles have been set.
    VehicleListContent list({});
    EXPECT_TRUE(list.showsEmpty());
    list.setVehicles({placed});
    EXPECT_FALSE(list.showsEmpty());
}
