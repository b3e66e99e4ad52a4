#pragma once
#include "features/clients/presentation/cubits/client_list_cubit.h"
#include "features/shared/data/models/client_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class AppBar;
class CardListView;
class ClientMapTab;
class FilterChip;
class FilteredCardList;
class QStackedWidget;
class Router;
class SearchField;
class StatePanel;

// The page at /clients: every loaded client that the chip and the search keep, as cards and on
// the map. Filter, search and tab survive every reload.
class ClientListPage : public QWidget
{
    Q_OBJECT
public:
    ClientListPage(std::shared_ptr<ClientListCubit> cubit, Router &router, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    FilterChip *chip(ClientFilter filter) const;
    CardListView *listView() const { return m_list; }
    ClientMapTab *mapTab() const { return m_map; }
    bool listShowsEmpty() const;
    // The clients the list shows, in its order.
    QList<ClientModel> shown() const;

private:
    void render();
    void showFiltered();
    void setFilter(ClientFilter filter);
    void reload();
    void openNew();
    void openClient(const ClientModel &client, bool reloadOnReturn);

    std::shared_ptr<ClientListCubit> m_cubit;
    Router &m_router;
    AppBar *m_bar;
    StatePanel *m_panel;
    SearchField *m_search;
    FilterChip *m_chips[3];
    QStackedWidget *m_tabs;
    FilteredCardList *m_cards;
    CardListView *m_list;
    ClientMapTab *m_map;
    ClientFilter m_filter = ClientFilter::all;
    QString m_query;
    QList<ClientModel> m_clients; // the loaded list the cards and the search were made for
    ListSearch m_clientSearch;
    bool m_mapStale = true;
};
