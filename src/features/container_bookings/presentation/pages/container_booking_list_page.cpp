/*
 * Shows the bookings of one cubit in two views, a card list and a map, that share a state panel
 * for loading, errors and content. Each change of the cubit runs render, which hands a loaded
 * state to the list at once but only marks the map as stale. showTab fills the map when its tab is
 * opened and the mark is set. Reloading goes through the cubit, so its result comes back by the
 * same path.
 */
#include "features/container_bookings/presentation/pages/container_booking_list_page.h"

#include "core/map/map_settings.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/container_bookings/presentation/widgets/booking_map_content.h"
#include "features/shared/routes/paths.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;

// The callback holds its own share of the cubit and a guarded pointer to the page, because it runs
// when the detail page closes and the calling page may be gone by then.
void openBookingFromMap(QWidget *page, Router &router, std::shared_ptr<ContainerBookingListCubit> cubit,
                        const ContainerBookingModel &booking)
{
    QPointer<QWidget> self(page);
    Router *r = &router;
    // A map shows what the list shows; after an accept, decline or delete it would show a booking
    // that is no longer so.
    router.push(paths::bookings.detail(booking.id), booking, [self, cubit, r](std::any result) {
        // The pointer form of any_cast gives null for an empty result or another type instead of
        // throwing. Leaving the detail page without a bool, or with false, therefore reloads
        // nothing.
        const bool *changed = std::any_cast<bool>(&result);
        if (changed && *changed && self && r->isShown(self))
            launch(cubit->loadBookings());
    });
}

ContainerBookingListPage::ContainerBookingListPage(std::shared_ptr<ContainerBookingListCubit> cubit,
                                                   Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this,
        {u"Buchungen"_s,
         {{u"list"_s, u"Liste"_s}, {u"map"_s, u"Karte"_s}},
         20,
         u"Ansicht"_s,
         u"Neue Buchung"_s},
        [this] { reload(); }, [this] { openNew(); });
    m_bar = frame->bar();
    m_list = new BookingListContent(m_cubit, m_router);
    m_map = new BookingMapContent(MapSettings::fromBuild());
    // The order fixes the tab indexes: 0 is the list and 1 the map. showTab and render rely on 1
    // being the map.
    m_tabs = frame->setViews({m_list, m_map});
    m_panel = frame->setFacedBody({});

    connect(frame->tabs(), &QTabBar::currentChanged, this, &ContainerBookingListPage::showTab);
    connect(m_map, &BookingMapContent::bookingTapped, this, [this](const ContainerBookingModel &booking) {
        openBookingFromMap(this, m_router, m_cubit, booking);
    });

    connect(m_cubit.get(), &CubitBase::changed, this, &ContainerBookingListPage::render);
    // The signal reports later changes only, so the state the cubit already has is drawn once
    // here.
    render();
}

void ContainerBookingListPage::showTab(int index)
{
    // This runs from the tab signal as well as from direct calls. The bar is moved only when it
    // stands on another tab, so a call that came from the bar does not set it again.
    if (m_bar->tabBar()->currentIndex() != index)
        m_bar->tabBar()->setCurrentIndex(index);
    m_tabs->setCurrentIndex(index);
    // Switching back and forth does not rebuild the markers: the first visit after a load fills
    // the map and clears the flag, the next visits skip this. Without a loaded state the map gets
    // an empty list, and the next loaded state sets the flag again.
    if (index == 1 && m_mapStale) {
        const auto *loaded = std::get_if<ContainerBookingListLoaded>(&m_cubit->state());
        m_map->setBookings(loaded ? loaded->filteredBookings() : QList<ContainerBookingModel>{});
        m_mapStale = false;
    }
}

void ContainerBookingListPage::reload()
{
    launch(m_cubit->loadBookings());
}

void ContainerBookingListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<ContainerBookingListLoading>(state)) {
        m_list->clearSearch(); // a fresh list starts with an empty search
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<ContainerBookingListError>(&state)) {
        m_panel->showError(error->message);
    } else if (const auto *loaded = std::get_if<ContainerBookingListLoaded>(&state)) {
        m_list->setLoaded(*loaded);
        // The map is built when it is on screen.
        m_mapStale = true;
        // The flag was just set, so this call refills a visible map at once instead of waiting for
        // a tab change.
        if (m_tabs->currentWidget() == m_map)
            showTab(1);
        m_panel->showContent();
    } else {
        // Reached by a state that is neither loading, error nor loaded; the panel then shows its
        // empty face without texts.
        m_panel->showEmpty(QString(), QString());
    }
}

void ContainerBookingListPage::openNew()
{
    pushThenReload(m_router, this, paths::bookings.create(), {}, ReloadAfter::Save, [this] { reload(); });
}
