#pragma once
#include <QWidget>
#include <memory>

class AppBar;
class BookingListContent;
class BookingMapContent;
class ContainerBookingListCubit;
class QStackedWidget;
class Router;
class StatePanel;

// The page at /bookings: the bookings as a searchable list with status chips and on a map, in two
// tabs, a refresh action and "Neue Buchung".
class ContainerBookingListPage : public QWidget
{
    Q_OBJECT
public:
    ContainerBookingListPage(std::shared_ptr<ContainerBookingListCubit> cubit, Router &router,
                             QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    StatePanel *panel() const { return m_panel; }
    BookingListContent *listContent() const { return m_list; }
    BookingMapContent *mapContent() const { return m_map; }
    void showTab(int index);

private:
    void render();
    void reload();
    void openNew();

    std::shared_ptr<ContainerBookingListCubit> m_cubit;
    Router &m_router;
    AppBar *m_bar;
    StatePanel *m_panel;
    QStackedWidget *m_tabs;
    BookingListContent *m_list;
    BookingMapContent *m_map;
    bool m_mapStale = true;
};

// Opens a booking from a map: the map holder is read again only when the page changed it.
void openBookingFromMap(QWidget *page, Router &router, std::shared_ptr<ContainerBookingListCubit> cubit,
                        const struct ContainerBookingModel &booking);
