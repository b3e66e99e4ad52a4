/*
 * Shows the loaded clients as cards and on a map, narrowed by a filter chip and a search text. The
 * cubit's changed signal leads to render(), which picks the panel for the state and calls
 * showFiltered() once a list is loaded; chip clicks and search input call showFiltered() directly.
 * That method copies the list to m_clients and gives the card list places, which are indexes into
 * m_clients. Taps and shown() turn places back into clients, so both must come from the same list.
 * The map takes its clients from shown() and is refreshed late through m_mapStale.
 */
#include "features/clients/presentation/pages/client_list_page.h"

#include "core/map/map_settings.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/filtered_card_list.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/clients/presentation/widgets/client_map_tab.h"
#include "features/shared/routes/paths.h"

#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace
{

// The order must match the enum's numeric values: the constructor fills m_chips in this order,
// while chip() uses the enum value itself as the index. The labels in showFiltered() follow the
// same order.
constexpr ClientFilter kFilters[3] = {ClientFilter::all, ClientFilter::business, ClientFilter::private_};

CardListModel::Row clientRow(const ClientModel &client)
{
    CardSpec card;
    card.avatarIcon = client.isCompany ? u"business"_s : u"person"_s;
    card.avatarTint = AppTheme::scheme().primary;
    card.title = client.displayName();
    card.subtitles = {client.fullAddress()};
    card.trailingIcon = u"chevron_right"_s;
    return {client.id, std::move(card)};
}

} // namespace

// The widget pointers have no default value, so render() may run only at the end, when the chips,
// tabs and panel it touches exist.
ClientListPage::ClientListPage(std::shared_ptr<ClientListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this,
        {u"Kunden"_s, {{u"list"_s, u"Liste"_s}, {u"map"_s, u"Karte"_s}}, 20, u"Ansicht"_s, u"Neuer Kunde"_s},
        [this] { reload(); }, [this] { openNew(); });
    m_bar = frame->bar();

    m_cards = new FilteredCardList({u"Kunden suchen..."_s, {}, u"people"_s, u"Keine Kunden vorhanden"_s});
    m_search = m_cards->searchField();
    m_list = m_cards->listView();
    auto *chips = new ChipRow;
    for (int i = 0; i < 3; ++i) {
        m_chips[i] = new FilterChip(QString());
        chips->addChip(m_chips[i]);
        const ClientFilter filter = kFilters[i];
        connect(m_chips[i], &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    }
    m_cards->addToTop(chips);
    m_map = new ClientMapTab(MapSettings::fromBuild());
    m_tabs = frame->setViews({m_cards, m_map});
    m_panel = frame->setFacedBody({m_cards->takeTop()});

    // Index 1 is the map, second in both the tab list and setViews. An up-to-date map is not drawn
    // again when the user returns to it.
    connect(frame->tabs(), &QTabBar::currentChanged, this, [this](int index) {
        if (index == 1 && m_mapStale) {
            m_map->setClients(shown());
            m_mapStale = false;
        }
    });
    connect(m_cards, &FilteredCardList::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
    connect(m_cards, &FilteredCardList::tapped, this, [this](int row) {
        // A row counts the shown cards, not the loaded clients. With places {1, 2}, row 1 stands
        // for place 2, the third entry of m_clients. A row outside the shown places is ignored.
        const auto &places = m_cards->shownPlaces();
        if (row >= 0 && row < places.size())
            openClient(m_clients.at(places.at(row)), true);
    });
    // A visit opened from the map does not reload the list on return, unlike one opened from a
    // card.
    connect(m_map, &ClientMapTab::clientTapped, this,
            [this](const ClientModel &client) { openClient(client, false); });

    connect(m_cubit.get(), &CubitBase::changed, this, &ClientListPage::render);
    render();
}

// Keeps the order of the cards. Call it only while the shown places belong to m_clients; inside
// showFiltered() that holds again once showPlaces has run.
QList<ClientModel> ClientListPage::shown() const
{
    QList<ClientModel> clients;
    clients.reserve(m_cards->shownPlaces().size());
    for (const qsizetype place : m_cards->shownPlaces())
        clients.append(m_clients.at(place));
    return clients;
}

FilterChip *ClientListPage::chip(ClientFilter filter) const
{
    return m_chips[static_cast<int>(filter)];
}

bool ClientListPage::listShowsEmpty() const
{
    return m_cards->showsEmpty();
}

void ClientListPage::reload()
{
    launch(m_cubit->loadClients());
}

void ClientListPage::setFilter(ClientFilter filter)
{
    m_filter = filter; // also when it is already chosen: one chip stays selected
    showFiltered();
}

// The chips are marked even when no list is loaded. Filter and query are members, so a choice made
// during loading takes effect when the list arrives.
void ClientListPage::showFiltered()
{
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setChecked(kFilters[i] == m_filter);
    const auto *loaded = std::get_if<ClientListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    // Counted over the whole loaded list, so the numbers on the chips do not change with the
    // search text.
    const ClientCounts counts = countClients(loaded->clients);
    const QString labels[3] = {u"Alle (%1)"_s.arg(counts.all), u"Gewerbe (%1)"_s.arg(counts.business),
                               u"Privat (%1)"_s.arg(counts.private_)};
    for (int i = 0; i < 3; ++i) {
        m_chips[i]->setText(labels[i]);
        m_chips[i]->setAccessibleName(labels[i]);
    }

    // Set before setRecords, because the card callback reads its client from m_clients by place.
    m_clients = loaded->clients;
    // the cards made and the search texts lowered stay while the same list is shown
    const bool same = m_cards->setRecords(
        m_clients, [this](qsizetype place) { return clientRow(m_clients.at(place)).card; });
    // The search data belongs to one list and has to be rebuilt when setRecords reports a
    // different one; the places below are worked out from it.
    if (!same)
        m_clientSearch = clientSearch(m_clients);
    QList<qsizetype> places = shownClientPlaces(m_clients, m_clientSearch, m_filter, m_query);
    // Runs parallel to places: the id at position n belongs to the client at places[n].
    QList<QVariant> ids;
    ids.reserve(places.size());
    for (const qsizetype place : std::as_const(places))
        ids.append(m_clients.at(place).id);
    m_cards->showPlaces(std::move(places), std::move(ids));
    // The map is redrawn when it is on screen; thousands of tags per keystroke would be wasted.
    if (m_tabs->currentWidget() == m_map) {
        m_map->setClients(shown());
        m_mapStale = false;
    } else {
        m_mapStale = true;
    }
}

// For a loaded list the cards are filled before the panel shows them. A failed load leaves
// m_clients, filter and search untouched.
void ClientListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<ClientListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<ClientListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<ClientListLoaded>(state)) {
        showFiltered();
        m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString()); // nothing before the first load starts
    }
}

void ClientListPage::openNew()
{
    // Leaving the form without saving causes no reload, since the list has not changed through it.
    pushThenReload(m_router, this, paths::clients.create(), {}, ReloadAfter::Save, [this] { reload(); });
}

void ClientListPage::openClient(const ClientModel &client, bool reloadOnReturn)
{
    const QString location = paths::clients.detail(client.id);
    if (!reloadOnReturn) {
        m_router.push(location, client);
        return;
    }
    pushThenReload(m_router, this, location, client, ReloadAfter::AnyReturn, [this] { reload(); });
}
