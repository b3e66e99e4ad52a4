#include "features/clients/presentation/pages/client_list_page.h"

#include "core/map/map_settings.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/clients/presentation/widgets/client_map_tab.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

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

ClientListPage::ClientListPage(std::shared_ptr<ClientListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Kunden"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(u"Kunden"_s);
    m_bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    QTabBar *tabBar = m_bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    tabBar->addTab(Icons::icon(u"list"_s, tabIcon, 20), u"Liste"_s);
    tabBar->addTab(Icons::icon(u"map"_s, tabIcon, 20), u"Karte"_s);
    tabBar->setAccessibleName(u"Ansicht"_s);
    layout->addWidget(m_bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(16, 16, 16, 8);
    topLayout->setSpacing(8);
    m_search = new SearchField(u"Kunden suchen..."_s);
    topLayout->addWidget(m_search);
    auto *chips = new ChipRow;
    for (int i = 0; i < 3; ++i) {
        m_chips[i] = new FilterChip(QString());
        chips->addChip(m_chips[i]);
        const ClientFilter filter = kFilters[i];
        connect(m_chips[i], &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    }
    topLayout->addWidget(chips);
    bodyLayout->addWidget(top);

    m_tabs = new QStackedWidget;
    m_listFaces = new QStackedWidget;
    m_list = new CardListView;
    m_listFaces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(u"people"_s, u"Keine Kunden vorhanden"_s);
    m_listFaces->addWidget(m_empty);
    m_tabs->addWidget(m_listFaces);
    m_map = new ClientMapTab(MapSettings::fromBuild());
    m_tabs->addWidget(m_map);
    bodyLayout->addWidget(m_tabs, 1);

    m_panel = new StatePanel(body);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_tabs->setCurrentIndex(index);
        if (index == 1 && m_mapStale) {
            m_map->setClients(m_shown);
            m_mapStale = false;
        }
    });
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            openClient(m_shown.at(row), true);
    });
    connect(m_map, &ClientMapTab::clientTapped, this,
            [this](const ClientModel &client) { openClient(client, false); });

    auto *fab = new ExtendedFab(u"add"_s, u"Neuer Kunde"_s, this);
    connect(fab, &QPushButton::clicked, this, &ClientListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &ClientListPage::render);
    render();
}

FilterChip *ClientListPage::chip(ClientFilter filter) const
{
    return m_chips[static_cast<int>(filter)];
}

bool ClientListPage::listShowsEmpty() const
{
    return m_listFaces->currentWidget() == m_empty;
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

void ClientListPage::showFiltered()
{
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setChecked(kFilters[i] == m_filter);
    const auto *loaded = std::get_if<ClientListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    const ClientCounts counts = countClients(loaded->clients);
    const QString labels[3] = {u"Alle (%1)"_s.arg(counts.all), u"Gewerbe (%1)"_s.arg(counts.business),
                               u"Privat (%1)"_s.arg(counts.private_)};
    for (int i = 0; i < 3; ++i) {
        m_chips[i]->setText(labels[i]);
        m_chips[i]->setAccessibleName(labels[i]);
    }

    m_shown = shownClients(loaded->clients, m_filter, m_query);
    QList<QVariant> ids;
    ids.reserve(m_shown.size());
    for (const auto &client : std::as_const(m_shown))
        ids.append(client.id);
    // the cards are made as the list lays them out: the first screenful does not wait for the rest
    m_list->cardModel()->setLazyRows(std::move(ids),
                                     [this](int row) { return clientRow(m_shown.at(row)).card; });
    m_listFaces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_empty)
                                                    : m_listFaces->widget(0));
    // The map is redrawn when it is on screen; thousands of tags per keystroke would be wasted.
    if (m_tabs->currentWidget() == m_map) {
        m_map->setClients(m_shown);
        m_mapStale = false;
    } else {
        m_mapStale = true;
    }
}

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
    QPointer<ClientListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    m_router.push(u"/clients/new"_s, {}, [self, cubit, router](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && router->isShown(self))
            launch(cubit->loadClients());
    });
}

void ClientListPage::openClient(const ClientModel &client, bool reloadOnReturn)
{
    QPointer<ClientListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    Router::ResultHandler onResult;
    if (reloadOnReturn)
        onResult = [self, cubit, router](std::any) {
            if (self && router->isShown(self))
                launch(cubit->loadClients());
        };
    m_router.push(u"/clients/%1"_s.arg(client.id), client, std::move(onResult));
}
