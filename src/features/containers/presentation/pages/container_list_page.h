#pragma once
#include <QWidget>
#include <memory>

class AppBar;
class ContainerListCubit;
class ContainerListContent;
class ContainerMapContent;
class QStackedWidget;
class Router;
class StatePanel;

// The page at /containers until the overview with bookings comes: the stock as a list and on the
// map, in two tabs, and "Neuer Container".
class ContainerListPage : public QWidget
{
    Q_OBJECT
public:
    ContainerListPage(std::shared_ptr<ContainerListCubit> cubit, Router &router, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    StatePanel *panel() const { return m_panel; }
    ContainerListContent *listContent() const { return m_list; }
    ContainerMapContent *mapContent() const { return m_map; }
    void showTab(int index);

private:
    void render();
    void reload();
    void openNew();

    std::shared_ptr<ContainerListCubit> m_cubit;
    Router &m_router;
    AppBar *m_bar;
    StatePanel *m_panel;
    QStackedWidget *m_tabs;
    ContainerListContent *m_list;
    ContainerMapContent *m_map;
    bool m_mapStale = true;
};
