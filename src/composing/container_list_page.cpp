/*
 * Sets bookings and container stock behind two tabs, each as a list or a map, and keeps those
 * views in step with one cubit per tab. A cubit's change reaches renderBookings or
 * renderContainers, which choose what the tab's StatePanel shows and hand loaded data to the
 * views. Stock passes through showSearched, which filters it by m_query. Drawing waits until it
 * can be seen: the bookings map by a stale flag, the stock by checks on the current tab and view.
 * Those checks read the stacked widgets, so an index must be set before drawing is asked for.
 */
#include "composing/container_list_page.h"

#include "core/map/map_settings.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/view_mode_toggle.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/pages/container_booking_list_page.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/container_bookings/presentation/widgets/booking_map_content.h"
#include "features/containers/presentation/cubits/container_list_cubit.h"
#include "features/containers/presentation/widgets/container_list_content.h"
#include "features/containers/presentation/widgets/container_map_content.h"
#include "features/shared/routes/paths.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// Made where it is used, not as the program loads (which also takes it apart as it ends).
QStringList viewModes()
{
    return {u"Liste"_s, u"Karte"_s};
}
// Positions in viewModes() and in both view stacks, where the list is added first and the map
// second; the three orders have to stay the same.
constexpr int kList = 0;
constexpr int kMap = 1;

// inner moves under the new box through its layout. The box itself has no parent yet, so the
// caller has to put it into a layout, which then owns it.
QWidget *padded(QWidget *inner)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 4);
    layout->addWidget(inner);
    return box;
}
} // namespace

QList<ContainerModel> searchContainers(const QList<ContainerModel> &containers, const QString &query)
{
    if (query.isEmpty())
        return containers;
    // Both sides are lowered before comparing, so "AB" finds "xab-1". The waste type and the site
    // are tested for presence before they are read, so a container without them can still match by
    // its identifier.
    const QString needle = query.toLower();
    QList<ContainerModel> found;
    for (const auto &container : containers) {
        if (container.identifier.toLower().contains(needle) ||
            (container.wasteType && displayName(*container.wasteType).toLower().contains(needle)) ||
            (container.currentSite && container.currentSite->nickname.toLower().contains(needle)))
            found.append(container);
    }
    return found;
}

ContainerListPage::ContainerListPage(std::shared_ptr<ContainerBookingListCubit> bookings,
                                     ContainerCubitSource containers, Router &router, QWidget *parent)
    : QWidget(parent), m_bookings(std::move(bookings)), m_containerSource(std::move(containers)),
      m_router(router)
{
    auto *frame = new ListPageFrame(
        this,
        {u"Container"_s,
         {{u"event"_s, u"Buchungen"_s}, {u"inventory_2"_s, u"Container"_s}},
         20,
         u"Bereich"_s,
         u"Neue Buchung"_s},
        [this] { reload(); }, [this] { addNew(); });
    m_bar = frame->bar();

    // Bookings: the toggle over the list or the map.
    auto *bookingsBody = new QWidget;
    auto *bookingsColumn = new QVBoxLayout(bookingsBody);
    bookingsColumn->setContentsMargins(0, 0, 0, 0);
    bookingsColumn->setSpacing(0);
    m_bookingsToggle = new ViewModeToggle(viewModes());
    m_bookingsToggle->setAccessibleName(u"Ansicht der Buchungen"_s);
    bookingsColumn->addWidget(padded(m_bookingsToggle));
    m_bookingViews = new QStackedWidget;
    m_bookingList = new BookingListContent(m_bookings, m_router);
    m_bookingViews->addWidget(m_bookingList);
    m_bookingMap = new BookingMapContent(MapSettings::fromBuild());
    m_bookingViews->addWidget(m_bookingMap);
    bookingsColumn->addWidget(m_bookingViews, 1);
    m_bookingsPanel = new StatePanel(bookingsBody);
    m_bookingsPanel->setOnRetry([this] { launch(m_bookings->loadBookings()); });

    // Containers: the search and the toggle over the list or the map.
    auto *containersBody = new QWidget;
    auto *containersColumn = new QVBoxLayout(containersBody);
    containersColumn->setContentsMargins(0, 0, 0, 0);
    containersColumn->setSpacing(0);
    m_search = new SearchField(u"Container suchen..."_s);
    containersColumn->addWidget(padded(m_search));
    m_containersToggle = new ViewModeToggle(viewModes());
    m_containersToggle->setAccessibleName(u"Ansicht der Container"_s);
    containersColumn->addWidget(padded(m_containersToggle));
    m_containerViews = new QStackedWidget;
    m_containerList = new ContainerListContent;
    m_containerViews->addWidget(m_containerList);
    m_containerMap = new ContainerMapContent(MapSettings::fromBuild());
    m_containerViews->addWidget(m_containerMap);
    containersColumn->addWidget(m_containerViews, 1);
    m_containersPanel = new StatePanel(containersBody);
    m_containersPanel->setOnRetry([this] {
        // The cubit is made at the end of the constructor, so the callback checks for it instead
        // of counting on it.
        if (m_containerCubit)
            launch(m_containerCubit->loadContainers());
    });

    // The order gives the tab numbers used throughout: 0 for the bookings, 1 for the containers.
    m_tabs = frame->setViews({m_bookingsPanel, m_containersPanel});
    frame->setPlainBody();
    m_fab = frame->addButton();

    connect(frame->tabs(), &QTabBar::currentChanged, this, &ContainerListPage::showTab);
    connect(m_bookingsToggle, &ViewModeToggle::chosen, this, &ContainerListPage::showBookingsMode);
    connect(m_containersToggle, &ViewModeToggle::chosen, this, &ContainerListPage::showContainersMode);
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showSearched();
    });
    connect(m_bookingMap, &BookingMapContent::bookingTapped, this,
            [this](const ContainerBookingModel &booking) {
                openBookingFromMap(this, m_router, m_bookings, booking);
            });
    connect(m_containerList, &ContainerListContent::containerTapped, this,
            [this](const ContainerModel &container) {
                // The callback may run after the page is gone, so it captures no this: the
                // QPointer turns null with the page, the shared pointer keeps the cubit alive, and
                // the router is reached by its own address.
                QPointer<ContainerListPage> self(this);
                auto cubit = m_containerCubit;
                Router *shown = &m_router;
                // Whatever the detail page did (or back), the stock is read again.
                m_router.push(paths::containers.detail(container.id), container,
                              [self, cubit, shown](std::any) {
                                  // self is tested first, so isShown is not asked about a deleted
                                  // page. A page that is no longer shown does not start a load.
                                  if (self && cubit && shown->isShown(self))
                                      launch(cubit->loadContainers());
                              });
            });
    connect(m_containerMap, &ContainerMapContent::siteTapped, this,
            [this](const ConstructionSiteModel &site) {
                m_router.push(paths::constructionSites.detail(site.id), site);
            });

    // changed reports only later changes, so the state the cubit already has is rendered once by
    // hand.
    connect(m_bookings.get(), &CubitBase::changed, this, &ContainerListPage::renderBookings);
    renderBookings();
    m_containersPanel->showEmpty(QString(), QString());
    // the stock loads now as well, after the bookings shown, so that its tab has it when chosen
    m_containerCubit = m_containerSource();
    connect(m_containerCubit.get(), &CubitBase::changed, this, &ContainerListPage::renderContainers);
    renderContainers();
}

StatePanel *ContainerListPage::panel() const
{
    return currentTab() == 0 ? m_bookingsPanel : m_containersPanel;
}

int ContainerListPage::currentTab() const
{
    return m_tabs->currentIndex();
}

void ContainerListPage::showTab(int index)
{
    if (m_bar->tabBar()->currentIndex() != index)
        m_bar->tabBar()->setCurrentIndex(index);
    // Every change of tab starts the stock's search afresh.
    m_search->clear();
    // Emptied here too, so that the stock is unfiltered below even if the field does not report
    // its clearing.
    m_query.clear();
    // Has to come before renderContainers(), which returns early unless currentTab(), read from
    // this stack, is 1.
    m_tabs->setCurrentIndex(index);
    m_fab->setLabel(index == 0 ? u"Neue Buchung"_s : u"Neuer Container"_s);
    if (index == 1)
        renderContainers();
}

// Shows the list or the map of the bookings and fills the map only if its data is out of date, so
// going back and forth without a new load fills it once. renderBookings() calls this again when
// new bookings arrive while the map is on screen.
void ContainerListPage::showBookingsMode(int mode)
{
    m_bookingsToggle->setCurrent(mode);
    m_bookingViews->setCurrentIndex(mode);
    if (mode == kMap && m_bookingMapStale) {
        const auto *loaded = std::get_if<ContainerBookingListLoaded>(&m_bookings->state());
        // Without a loaded state the map gets an empty list and still counts as filled; the next
        // loaded state sets the flag again.
        m_bookingMap->setBookings(loaded ? loaded->filteredBookings() : QList<ContainerBookingModel>{});
        m_bookingMapStale = false;
    }
}

void ContainerListPage::showContainersMode(int mode)
{
    m_containersToggle->setCurrent(mode);
    m_containerViews->setCurrentIndex(mode);
    showSearched(); // the map gets the searched stock when it comes on screen
}

void ContainerListPage::renderBookings()
{
    const auto &state = m_bookings->state();
    if (std::holds_alternative<ContainerBookingListLoading>(state)) {
        m_bookingList->clearSearch();
        m_bookingsPanel->showLoading();
    } else if (const auto *error = std::get_if<ContainerBookingListError>(&state)) {
        m_bookingsPanel->showError(error->message);
    } else if (const auto *loaded = std::get_if<ContainerBookingListLoaded>(&state)) {
        m_bookingList->setLoaded(*loaded);
        // Marked before the check below, as showBookingsMode() skips the map unless the flag is
        // set. With the list on screen the flag waits for the next switch to the map.
        m_bookingMapStale = true;
        if (m_bookingViews->currentIndex() == kMap)
            showBookingsMode(kMap);
        m_bookingsPanel->showContent();
    } else {
        m_bookingsPanel->showEmpty(QString(), QString());
    }
}

void ContainerListPage::renderContainers()
{
    if (!m_containerCubit)
        return;
    // drawn when the tab shows: the bookings' first paint does not wait for the stock's cards
    if (currentTab() != 1)
        return;
    const auto &state = m_containerCubit->state();
    if (std::holds_alternative<ContainerListLoading>(state)) {
        m_containersPanel->showLoading();
    } else if (const auto *error = std::get_if<ContainerListError>(&state)) {
        m_containersPanel->showError(error->message);
    } else if (std::holds_alternative<ContainerListLoaded>(state)) {
        showSearched();
        m_containersPanel->showContent();
    } else {
        m_containersPanel->showEmpty(QString(), QString());
    }
}

// Filters the loaded stock by m_query and hands the result to the views. It runs on a new loaded
// state, on a changed query and on a switch between list and map. A state other than loaded gives
// an empty list, so nothing of an earlier load stays in the views it reaches.
void ContainerListPage::showSearched()
{
    const auto *loaded =
        m_containerCubit ? std::get_if<ContainerListLoaded>(&m_containerCubit->state()) : nullptr;
    const QList<ContainerModel> found =
        loaded ? searchContainers(loaded->containers, m_query) : QList<ContainerModel>{};
    m_containerList->setContainers(found);
    // The map is drawn only while it is on screen.
    if (m_containerViews->currentIndex() == kMap)
        m_containerMap->setContainers(found);
}

void ContainerListPage::reload()
{
    if (currentTab() == 0)
        launch(m_bookings->loadBookings());
    else if (m_containerCubit)
        launch(m_containerCubit->loadContainers());
}

// Opens the create page for the current tab. The tab is read here, before the push, so the
// callback reloads the list the button was pressed for even if the tab has changed since.
void ContainerListPage::addNew()
{
    QPointer<ContainerListPage> self(this);
    Router *router = &m_router;
    if (currentTab() == 0) {
        auto cubit = m_bookings;
        m_router.push(paths::bookings.create(), {}, [self, cubit, router](std::any result) {
            // The pointer form of any_cast gives null for an empty result or one of another type
            // instead of throwing, so only a bool that is true leads to a load.
            const bool *saved = std::any_cast<bool>(&result);
            if (saved && *saved && self && router->isShown(self))
                launch(cubit->loadBookings());
        });
        return;
    }
    auto cubit = m_containerCubit;
    m_router.push(paths::containers.create(), {}, [self, cubit, router](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && cubit && self && router->isShown(self))
            launch(cubit->loadContainers());
    });
}
