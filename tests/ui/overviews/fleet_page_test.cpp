/*
 * Checks the fleet page with its tabs for rentals, vehicles and equipment: what is loaded when it
 * opens, what a tab remembers, and how far a category chip reaches. A tab's widget is made when
 * the tab is first shown and keeps its view mode from then on, while the timeline inside it is
 * thrown away and rebuilt. The helpers therefore fetch the timeline from its host every time and
 * wait for its content face before reading rows or the week. A test has to select a tab before it
 * asks for that tab's widget.
 */
#include "app/routes.h"
#include "composing/fleet_page.h"
#include "composing/fleet_tabs.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/segmented_button.h"
#include "features/equipment/presentation/widgets/equipment_category_chips.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/shared/presentation/timeline_host.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "support/route_fixture.h"
#include "ui/equipment/equipment_route_fixture.h"
#include "ui/vehicles/vehicles_route_fixture.h"

#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The vehicle and equipment routes are registered along with the fleet's own, and the load is not
// awaited, so that the tests can look at the page just after it opens.
struct FleetRoute : RouteFixture<FleetPage, VehicleRepository, EquipmentRepository, EquipmentRentalRepository,
                                 TourRepository, PricingRepository> {
    FleetRoute()
        : RouteFixture({.initialLocation = u"/fleet"_s,
                        .shellRoutes = {fleetRoute(), vehiclesRoute(), equipmentRoute()},
                        .awaitList = false})
    {
    }
    // value(0) gives a null pointer when no page is open, and the cast passes it on, so a failed
    // start shows up as nullptr here.
    FleetPage *page() const { return qobject_cast<FleetPage *>(router->pages().value(0)); }
};

// Accepts a null tab and then simply times out, so a tab that was never built fails the assertion
// instead of crashing the test.
bool waitContent(const FleetListTab *tab)
{
    return waitFor([tab] { return tab && tab->panel()->face() == StatePanel::Face::Content; }, 20000);
}

// Gives nullptr while the tab shows its list or map. The tab itself must exist. Don't keep the
// result across a tab change or a refresh, as both destroy the view.
WeekTimelineView *timelineOf(const FleetListTab *tab)
{
    return qobject_cast<WeekTimelineView *>(tab->timelineHost()->current());
}

bool waitGrid(const FleetListTab *tab)
{
    return waitFor(
        [tab] { return timelineOf(tab) && timelineOf(tab)->panel()->face() == StatePanel::Face::Content; },
        20000);
}

// The search stays within the app bar, so that a button of the same name elsewhere on the page is
// not pressed.
void pressRefresh(FleetPage *page)
{
    for (QToolButton *button : page->findChild<AppBar *>()->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Aktualisieren"_s)
            button->click();
}

// The text a timeline shows for its window, first to last day, as in "23.03.2026 - 19.04.2026".
QString weekText(const TimelineWindow &window)
{
    return window.first.toString(u"dd.MM.yyyy"_s) + u" - "_s + window.last.toString(u"dd.MM.yyyy"_s);
}

// One week ahead with the arrow, and the grid of that week shown.
bool stepAhead(const FleetListTab *tab, const TimelineWindow &from)
{
    timelineOf(tab)->nextButton()->click();
    return waitFor(
        [&] {
            // The content face alone could still be that of the week being left, so the range text
            // has to match the next week too. The caller must pass the window now shown, since the
            // expected text is reckoned from it.
            return timelineOf(tab) && timelineOf(tab)->panel()->face() == StatePanel::Face::Content &&
                   timelineOf(tab)->rangeText() == weekText(from.shiftedByWeeks(1));
        },
        20000);
}

} // namespace

TEST(FleetPage, AllListsLoadAsThePageOpensAndEachTabKeepsItsViewMode)
{
    FleetRoute f;
    FleetPage *page = f.page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addButton()->text(), u"Neue Vermietung"_s);
    EXPECT_EQ(page->vehicleTab(), nullptr); // a tab's views come at its first showing
    EXPECT_EQ(page->equipmentTab(), nullptr);
    ASSERT_TRUE(
        waitFor([page] { return page->panel()->face() == StatePanel::Face::Content; }, 20000)); // rentals

    // the other two lists were read meanwhile: their tabs show them at once, without a spinner
    ASSERT_TRUE(f.waitIdle());
    // The idle wait before this is what allows the plain check of the face below: both lists have
    // arrived, so nothing remains to be waited for.
    page->tabs()->setCurrentIndex(FleetPage::VehiclesTab);
    EXPECT_EQ(page->addButton()->text(), u"Neues Fahrzeug"_s);
    FleetVehicleTab *vehicles = page->vehicleTab();
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(vehicles->panel()->face(), StatePanel::Face::Content);
    vehicles->modeSwitch()->setSelected(int(FleetViewMode::map));
    page->tabs()->setCurrentIndex(FleetPage::EquipmentTab);
    EXPECT_EQ(page->addButton()->text(), u"Neues Gerät"_s);
    ASSERT_NE(page->equipmentTab(), nullptr);
    EXPECT_EQ(page->equipmentTab()->panel()->face(), StatePanel::Face::Content);
    // The vehicle tab was just set to the map; the equipment tab still being on its list shows
    // that each tab has a mode of its own.
    EXPECT_EQ(page->equipmentTab()->mode(), FleetViewMode::list);
    page->tabs()->setCurrentIndex(FleetPage::VehiclesTab);
    EXPECT_EQ(vehicles->mode(), FleetViewMode::map);

    // The timeline lives while it is shown; shown again it is a new one, at this week.
    vehicles->modeSwitch()->setSelected(int(FleetViewMode::timeline));
    ASSERT_TRUE(waitGrid(vehicles));
    const TimelineWindow now = TimelineWindow::current();
    EXPECT_EQ(timelineOf(vehicles)->rangeText(), weekText(now));
    ASSERT_TRUE(stepAhead(vehicles, now));
    // A QPointer turns null when its widget is destroyed, which is how the test sees the old
    // timeline go. Being one week ahead first makes the return to this week visible.
    QPointer<QWidget> moved = timelineOf(vehicles);
    page->tabs()->setCurrentIndex(FleetPage::EquipmentTab);
    EXPECT_TRUE(moved.isNull());
    page->tabs()->setCurrentIndex(FleetPage::VehiclesTab);
    ASSERT_TRUE(waitGrid(vehicles));
    EXPECT_EQ(timelineOf(vehicles)->rangeText(), weekText(now));

    // "Aktualisieren" reloads the vehicles and makes the timeline anew, at this week.
    ASSERT_TRUE(stepAhead(vehicles, now));
    // The view from before the tab change is gone, so the pointer has to be set to the new one
    // before the refresh.
    moved = timelineOf(vehicles);
    pressRefresh(page);
    // Waits for the old timeline to be gone before waiting for a grid. Otherwise waitGrid() could
    // be satisfied by the old one, still a week ahead.
    ASSERT_TRUE(waitFor(
        [&] { return moved.isNull() && vehicles->panel()->face() == StatePanel::Face::Content; }, 20000));
    ASSERT_TRUE(waitGrid(vehicles));
    EXPECT_EQ(timelineOf(vehicles)->rangeText(), weekText(now));
    EXPECT_TRUE(f.waitIdle());
}

TEST(FleetPage, ACategoryChipFiltersListAndMapWhileTheTimelineShowsAllEquipment)
{
    const QString tag = unique(u"FL"_s);
    // Two pieces of the default category and one roller, all stored before the page opens and
    // reads the list.
    createEquipmentRecord(tag + u"-B1"_s);
    createEquipmentRecord(tag + u"-B2"_s);
    createEquipmentRecord(tag + u"-W1"_s, {.category = EquipmentCategory::walze});
    FleetRoute f;
    FleetPage *page = f.page();
    page->tabs()->setCurrentIndex(FleetPage::EquipmentTab);
    FleetEquipmentTab *equipment = page->equipmentTab();
    ASSERT_TRUE(waitContent(equipment));
    const QList<FilterChip *> chips = equipment->chips()->chips();
    ASSERT_GE(chips.size(), 3);
    EXPECT_TRUE(chips.first()->text().startsWith(u"Alle ("_s));
    FilterChip *excavators = nullptr;
    // The label is matched together with " (", where the count begins, so a category whose name
    // merely starts the same way is not taken.
    for (FilterChip *chip : chips)
        if (chip->text().startsWith(displayName(EquipmentCategory::bagger) + u" ("_s))
            excavators = chip;
    ASSERT_NE(excavators, nullptr);
    equipment->modeSwitch()->setSelected(int(FleetViewMode::map));
    // This replaces the chips, so neither the list nor the pointer taken above may be used after
    // the click.
    excavators->click();
    QStringList identifiers;
    for (const auto &item : equipment->shownEquipment()) {
        EXPECT_EQ(item.category, EquipmentCategory::bagger);
        identifiers.append(item.identifier);
    }
    EXPECT_TRUE(identifiers.contains(tag + u"-B1"_s));
    EXPECT_TRUE(identifiers.contains(tag + u"-B2"_s));
    EXPECT_FALSE(identifiers.contains(tag + u"-W1"_s));
    // The map's total must equal the filtered list, which shows that both views work from the same
    // selection.
    EXPECT_EQ(equipment->mapContent()->counts().total, equipment->shownEquipment().size());

    equipment->modeSwitch()->setSelected(int(FleetViewMode::timeline));
    ASSERT_TRUE(waitGrid(equipment));
    QStringList rows;
    for (const auto &row : timelineOf(equipment)->grid()->rows())
        rows.append(row.title);
    EXPECT_TRUE(rows.contains(tag + u"-W1"_s)); // the chips do not reach the timeline
    EXPECT_TRUE(rows.contains(tag + u"-B1"_s));
    QStringList checked; // the chips are made anew on every choice
    for (FilterChip *chip : equipment->chips()->chips())
        if (chip->isChecked())
            checked.append(chip->text());
    // Exactly one chip is checked, so "Alle" has given way to the category, and the choice has
    // outlasted the change to the timeline.
    ASSERT_EQ(checked.size(), 1);
    EXPECT_TRUE(checked.first().startsWith(displayName(EquipmentCategory::bagger)));
    EXPECT_TRUE(f.waitIdle());
}
