// A day of one tour from start to end: the dispatcher plans three stops, the driver ticks them
// off on the tour's page, and the containers stand where the stops put them.
#include "app/routes.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/search_field.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/containers/data/models/container_model.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/pages/tour_detail_page.h"
#include "features/tours/presentation/pages/tour_form_page.h"
#include "features/tours/presentation/pages/tour_list_page.h"
#include "features/tours/presentation/pages/tour_step_row.h"
#include "features/vehicles/data/repositories/vehicle_repository.h"
#include "support/route_fixture.h"
#include "support/seed_tours.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

bool offers(DropdownFormField *field, const QString &id)
{
    // Fetched once, so that both iterators belong to the same list. An empty list offers nothing.
    const auto items = field->items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const DropdownItem &item) { return item.value == id; });
}

using ToursRoute = RouteFixture<TourListPage, TourRepository, ContainerRepository, PricingRepository,
                                VehicleRepository, ConstructionSiteRepository>;

} // namespace

TEST(TourDay, PlannedStopsTickedOffByTheDriverPutTheContainersInPlace)
{
    auto &server = TestServer::shared();
    // The server is shared with other tests, so this tag marks the records made here and lets the
    // driver's search find this one tour.
    const QString tag = unique(u"Tag"_s);
    const QString vehicle = newVehicle(tag);
    auto site = [&](const QString &name) { return newSite(tag + name, u"aktiv"_s); };
    const QString north = site(u" Nord"_s), south = site(u" Süd"_s);
    // An empty place means the yard, which keeps the flag and the site id in agreement: "-1" and
    // "-3" start in the yard, "-2" at the northern site.
    auto container = [&](const QString &name, const QString &at) {
        return idOf(server.createRecord(u"containers"_s,
                                        containerFormBody({.identifier = tag + name,
                                                           .containerType = ContainerStructureType::m7,
                                                           .isAtHomebase = at.isEmpty(),
                                                           .currentSiteId = at})));
    };
    const QString first = container(u"-1"_s, {}), second = container(u"-2"_s, north),
                  third = container(u"-3"_s, {});
    // Covers both directions: "-1" goes from the yard to the north, "-2" from the north back to
    // the yard, "-3" from the yard to the south.
    const struct {
        QString site;
        TourStepAction action;
        QString container;
    } plan[] = {{north, TourStepAction::containerBringen, first},
                {north, TourStepAction::containerHolen, second},
                {south, TourStepAction::containerBringen, third}};

    {
        ToursRoute office({.initialLocation = u"/tours"_s, .shellRoutes = {toursRoute()}});
        TourFormPage *form = office.open<TourFormPage>(u"/tours/new"_s);
        auto *vehicles = qobject_cast<DropdownFormField *>(form->form()->field(u"vehicleId"_s));
        // The choices arrive after the page opens, so the vehicle is selected once it is offered.
        ASSERT_TRUE(waitFor([&] { return offers(vehicles, vehicle); }, 15000));
        form->form()->setValue(u"vehicleId"_s, vehicle);
        for (const auto &stop : plan) {
            form->addStep();
            // The row just added is the last one.
            TourStepRow *row = form->rows().last();
            row->siteField()->setValue(stop.site);
            row->actionField()->setValue(wireString(stop.action));
            // The container comes last: its choices are awaited with site and action already set.
            ASSERT_TRUE(waitFor([&] { return offers(row->containerField(), stop.container); }, 15000));
            row->containerField()->setValue(stop.container);
        }
        form->save();
        // The form leaves the top of the router when saving has worked; a rejected save would run
        // into the time limit here.
        ASSERT_TRUE(waitFor([&] { return office.top<TourFormPage>() == nullptr; }, 15000));
        ASSERT_TRUE(office.waitIdle());
    }

    ToursRoute driver({.initialLocation = u"/tours"_s, .shellRoutes = {toursRoute()}, .role = u"driver"_s});
    driver.listPage()->searchField()->setText(tag);
    // Exactly one hit makes row 0 below certain to be the tour planned above.
    ASSERT_TRUE(waitFor([&] { return driver.listPage()->shownTours().size() == 1; }, 15000));
    driver.listPage()->list()->tapRow(0);
    TourDetailPage *page = nullptr;
    // The lambda also stores the page it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (page = driver.top<TourDetailPage>()) != nullptr; }));
    ASSERT_EQ(page->checkBoxes().size(), 3);
    // The stops are ticked one after another, each click waiting until the previous box is enabled
    // again. The loop holds pointers to the boxes, so the page must keep the same widgets while it
    // updates.
    for (QCheckBox *check : page->checkBoxes()) {
        check->click();
        ASSERT_TRUE(waitFor([&] { return check->isEnabled(); }, 15000));
    }
    // The containers are read from the server below, so outstanding requests have to finish first.
    ASSERT_TRUE(driver.waitIdle());
    EXPECT_EQ(page->progressLine()->text(), u"3 / 3 Tourstopps"_s);
    EXPECT_TRUE(driver.notice().isEmpty()) << driver.notice().toStdString();

    const auto standsAt = [&](const QString &id) {
        const auto stored =
            ContainerModel::fromRecord(pb::RecordModel(server.getRecord(u"containers"_s, id)));
        // A container that is neither in the yard nor at a site gives an empty string, which
        // matches none of the expectations.
        return stored.isAtHomebase ? u"Hof"_s : stored.currentSiteId;
    };
    EXPECT_EQ(standsAt(first), north);
    EXPECT_EQ(standsAt(second), u"Hof"_s);
    EXPECT_EQ(standsAt(third), south);
}
