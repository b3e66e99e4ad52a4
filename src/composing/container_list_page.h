#pragma once
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class AppBar;
class BookingListContent;
class BookingMapContent;
class ContainerBookingListCubit;
class ContainerListContent;
class ContainerListCubit;
class ContainerMapContent;
class ExtendedFab;
class QStackedWidget;
class Router;
class SearchField;
class StatePanel;
class ViewModeToggle;

// The containers whose identifier, waste type or site nickname contains the query, case ignored
// and blanks kept; the empty query keeps them all. In the given order.
QList<ContainerModel> searchContainers(const QList<ContainerModel> &containers, const QString &query);

// The page at /containers: the bookings and the stock in two tabs ("Buchungen", "Container"), each
// as a list or on the map; the stock can be searched. Both lists load as the page opens, the
// bookings (the tab shown) first; the stock is drawn when its tab shows. The add button makes a
// booking or a container, after the tab.
// A composing page: the bookings tab is the container bookings feature's page.
class ContainerListPage : public QWidget
{
    Q_OBJECT
public:
    using ContainerCubitSource = std::function<std::shared_ptr<ContainerListCubit>()>;

    ContainerListPage(std::shared_ptr<ContainerBookingListCubit> bookings, ContainerCubitSource containers,
                      Router &router, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    // The panel of the tab on screen.
    StatePanel *panel() const;
    StatePanel *bookingsPanel() const { return m_bookingsPanel; }
    StatePanel *containersPanel() const { return m_containersPanel; }
    BookingListContent *bookingList() const { return m_bookingList; }
    BookingMapContent *bookingMap() const { return m_bookingMap; }
    ContainerListContent *listContent() const { return m_containerList; }
    ContainerMapContent *mapContent() const { return m_containerMap; }
    SearchField *searchField() const { return m_search; }
    ViewModeToggle *bookingsToggle() const { return m_bookingsToggle; }
    ViewModeToggle *containersToggle() const { return m_containersToggle; }
    ExtendedFab *addButton() const { return m_fab; }
    ContainerListCubit *containerCubit() const { return m_containerCubit.get(); }
    // 0: "Buchungen", 1: "Container".
    void showTab(int index);
    int currentTab() const;

private:
    void renderBookings();
    void renderContainers();
    void showBookingsMode(int mode);
    void showContainersMode(int mode);
    void showSearched();
    void reload();
    void addNew();

    std::shared_ptr<ContainerBookingListCubit> m_bookings;
    ContainerCubitSource m_containerSource;
    std::shared_ptr<ContainerListCubit> m_containerCubit;
    Router &m_router;
    QString m_query;
    AppBar *m_bar;
    QStackedWidget *m_tabs;
    StatePanel *m_bookingsPanel;
    StatePanel *m_containersPanel;
    ViewModeToggle *m_bookingsToggle;
    ViewModeToggle *m_containersToggle;
    QStackedWidget *m_bookingViews;
    QStackedWidget *m_containerViews;
    BookingListContent *m_bookingList;
    BookingMapContent *m_bookingMap;
    ContainerListContent *m_containerList;
    ContainerMapContent *m_containerMap;
    SearchField *m_search;
    ExtendedFab *m_fab;
    bool m_bookingMapStale = true;
};
