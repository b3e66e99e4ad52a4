/*
 * Shows three price lists and an article list behind one tab row. The price tabs sit in an inner
 * stack under one state panel, so loading and errors cover all three; an outer stack switches
 * between that panel and the articles. Cubit changes go to render() and tab changes to showTab(),
 * which also relabels the add button. Adding and editing open a form route and reload after a
 * save, while deleting asks first and then calls the cubit. The constructor shows whatever state
 * the cubit already has.
 */
#include "features/pricing/presentation/pages/pricing_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/pricing/presentation/cubits/pricing_list_cubit.h"
#include "features/pricing/presentation/widgets/pricing_tabs.h"
#include "features/shared/routes/paths.h"

#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace
{

// addLabel is what the add button reads while this tab is in front.
struct TabInfo {
    QString label;
    QString icon;
    QString addLabel;
};

// The order must match the Tab enum, because its values index this list, the tab row and, for the
// first three, m_priceTabs. The list is built on the first call and kept, so the returned
// reference stays valid between calls.
const QList<TabInfo> &tabInfos()
{
    static const QList<TabInfo> infos{
        {u"Materialien"_s, u"landscape"_s, u"Neuer Schüttgutpreis"_s},
        {u"Standortpreise"_s, u"location_on"_s, u"Neuer Standort"_s},
        {u"LKW-Stunden"_s, u"local_shipping"_s, u"Neue LKW-Konfiguration"_s},
        {u"Leistungen"_s, u"article"_s, u"Neuer Artikel"_s},
    };
    return infos;
}

} // namespace

// A null articlesPage is replaced by an empty widget, so m_articles is not null and the fourth tab
// has something to show.
PricingListPage::PricingListPage(std::shared_ptr<PricingListCubit> cubit, Router &router,
                                 QWidget *articlesPage, std::function<void()> reloadArticles, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router),
      m_reloadArticles(std::move(reloadArticles)), m_articles(articlesPage ? articlesPage : new QWidget)
{
    QList<ListPageFrame::Tab> tabs;
    for (const auto &info : tabInfos())
        tabs.append({info.icon, info.label});
    // The two callbacks carry no tab; reload() and addNew() ask currentTab() which list is meant.
    auto *frame = new ListPageFrame(
        this, {.title = u"Preise"_s, .tabs = tabs, .addLabel = tabInfos().first().addLabel},
        [this] { reload(); }, [this] { addNew(); });
    m_bar = frame->bar();
    QTabBar *tabBar = frame->tabs();

    m_priceTabs = new QStackedWidget;
    m_bulkGoods = new BulkGoodsTab;
    m_locations = new LocationPricesTab;
    m_trucks = new TruckConfigsTab;
    // The order of these three calls gives the indexes 0, 1 and 2, equal to bulkGoodsTab,
    // locationsTab and trucksTab. showTab() passes its index straight to this stack.
    m_priceTabs->addWidget(m_bulkGoods);
    m_priceTabs->addWidget(m_locations);
    m_priceTabs->addWidget(m_trucks);
    m_panel = new StatePanel(m_priceTabs);
    m_panel->setOnRetry([this] { loadPrices(); });

    m_faces = new QStackedWidget;
    m_faces->addWidget(m_panel);
    m_faces->addWidget(m_articles);
    // the three price tabs share one state panel; the page follows the tab row itself
    frame->setOwnBody(m_faces);
    m_fab = frame->addButton();

    connect(m_bulkGoods, &BulkGoodsTab::editRequested, this, &PricingListPage::editBulkGoodsPrice);
    connect(m_bulkGoods, &BulkGoodsTab::deleteRequested, this, &PricingListPage::confirmDeleteBulkGoods);
    connect(m_locations, &LocationPricesTab::editRequested, this, &PricingListPage::editLocationPrice);
    connect(m_locations, &LocationPricesTab::deleteRequested, this, &PricingListPage::confirmDeleteLocation);
    // The search text goes to the cubit; render() then fills the tab from filteredLocationPrices()
    // and not from the full list.
    connect(m_locations, &LocationPricesTab::queryChanged, this,
            [this](const QString &query) { m_cubit->search(query); });
    connect(m_trucks, &TruckConfigsTab::editRequested, this, &PricingListPage::editTruckConfig);
    connect(m_trucks, &TruckConfigsTab::deleteRequested, this, &PricingListPage::confirmDeleteTruckConfig);

    connect(tabBar, &QTabBar::currentChanged, this, &PricingListPage::showTab);
    connect(m_cubit.get(), &CubitBase::changed, this, &PricingListPage::render);
    // Neither signal reports what is already the case, so state and tab are applied once by hand.
    // Both functions use the panel, the stacks and the button, which is why they run last.
    render();
    showTab(tabBar->currentIndex());
}

int PricingListPage::currentTab() const
{
    return m_bar->tabBar()->currentIndex();
}

void PricingListPage::selectTab(int index)
{
    m_bar->tabBar()->setCurrentIndex(index);
}

void PricingListPage::showTab(int index)
{
    // QTabBar uses -1 for no current tab, and at(index) below needs an index inside the list.
    if (index < 0 || index >= tabInfos().size())
        return;
    // coming back to the bulk-goods tab shows it anew, with no filter
    if (index == bulkGoodsTab && m_shownTab != bulkGoodsTab)
        m_bulkGoods->resetFilters();
    // Set after the comparison above, which needs the tab shown before. m_shownTab starts at 0, so
    // the constructor's first call for tab 0 does not count as coming back.
    m_shownTab = index;
    if (index == articlesTab) {
        m_faces->setCurrentWidget(m_articles);
    } else {
        // Only 0 to 2 reach this branch, the indexes m_priceTabs holds.
        m_faces->setCurrentWidget(m_panel);
        m_priceTabs->setCurrentIndex(index);
    }
    m_fab->setText(tabInfos().at(index).addLabel);
    m_fab->setAccessibleName(tabInfos().at(index).addLabel);
    // The labels differ in length, so the button is first fitted to its text and then moved to
    // keep its distance from the right and bottom edges. On a page 800 wide, a button of 200 with
    // a margin of 20 would start at x = 580.
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - ExtendedFab::kMargin,
                height() - m_fab->height() - ExtendedFab::kMargin);
}

void PricingListPage::loadPrices()
{
    launch(m_cubit->load());
}

void PricingListPage::reload()
{
    if (currentTab() == articlesTab) {
        // The function is optional, and calling an empty std::function throws.
        if (m_reloadArticles)
            m_reloadArticles();
        return;
    }
    loadPrices();
}

void PricingListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<PricingListLoading>(state)) {
        // Cleared so that the next loaded state counts as a new view. A loaded state that directly
        // follows another one leaves the chosen filter alone.
        m_wasLoaded = false;
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<PricingListError>(&state)) {
        m_wasLoaded = false;
        m_panel->showError(error->message);
    } else if (const auto *loaded = std::get_if<PricingListLoaded>(&state)) {
        // A list that follows a spinner or an error is a new view: the chips start as none.
        if (!m_wasLoaded) {
            m_bulkGoods->resetFilters();
            m_wasLoaded = true;
        }
        // All three lists are filled whichever tab is in front, so switching tabs needs no further
        // data. The panel shows its content only after that.
        m_bulkGoods->setPrices(loaded->bulkGoodsPrices);
        m_locations->setPlaces(loaded->filteredLocationPrices());
        m_trucks->setTrucks(loaded->truckConfigurations);
        m_panel->showContent();
    } else {
        // nothing before the first load
        m_wasLoaded = false;
        m_panel->showEmpty(QString(), QString());
    }
}

// payload is empty for a new record and holds a copy of the model for an edit. std::any gives a
// value back only under its exact type, so the receiving route has to ask for that same model
// type.
void PricingListPage::openForm(const QString &location, std::any payload, std::function<void()> onSaved)
{
    pushThenReload(m_router, this, location, std::move(payload), ReloadAfter::Save, std::move(onSaved));
}

void PricingListPage::addNew()
{
    // the cubit lives as long as the page; the handler runs only while the page is shown
    auto cubit = m_cubit;
    const auto reloadPrices = [cubit] { launch(cubit->load()); };
    switch (currentTab()) {
    case bulkGoodsTab:
        openForm(paths::pricingCreate(paths::pricing_group::bulkGoods), {}, reloadPrices);
        break;
    case locationsTab:
        openForm(paths::pricingCreate(paths::pricing_group::locations), {}, reloadPrices);
        break;
    case trucksTab:
        openForm(paths::pricingCreate(paths::pricing_group::trucks), {}, reloadPrices);
        break;
    case articlesTab:
        // Articles are not among the cubit's lists, so a saved one runs the function handed to the
        // constructor.
        openForm(paths::articles.create(), {}, m_reloadArticles);
        break;
    default:
        break;
    }
}

void PricingListPage::editBulkGoodsPrice(const BulkGoodsPriceModel &price)
{
    // The handler captures a copy of the shared pointer and not the page, so it keeps the cubit
    // alive for as long as the handler exists.
    auto cubit = m_cubit;
    openForm(paths::pricingEdit(paths::pricing_group::bulkGoods, price.id), price,
             [cubit] { launch(cubit->load()); });
}

void PricingListPage::editLocationPrice(const LocationPriceModel &place)
{
    auto cubit = m_cubit;
    openForm(paths::pricingEdit(paths::pricing_group::locations, place.id), place,
             [cubit] { launch(cubit->load()); });
}

void PricingListPage::editTruckConfig(const TruckConfigurationModel &truck)
{
    auto cubit = m_cubit;
    openForm(paths::pricingEdit(paths::pricing_group::trucks, truck.id), truck,
             [cubit] { launch(cubit->load()); });
}

void PricingListPage::confirmDeleteBulkGoods(const BulkGoodsPriceModel &price)
{
    launch(confirmAndDelete(price.name + u" wirklich löschen?"_s, &PricingListCubit::deleteBulkGoodsPrice,
                            price.id));
}

void PricingListPage::confirmDeleteLocation(const LocationPriceModel &place)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a city name would
    // stay as it is. Berlin and 10115 give "Berlin (10115) wirklich löschen?".
    launch(confirmAndDelete(u"%1 (%2) wirklich löschen?"_s.arg(place.cityName, place.postalCode),
                            &PricingListCubit::deleteLocationPrice, place.id));
}

void PricingListPage::confirmDeleteTruckConfig(const TruckConfigurationModel &truck)
{
    launch(confirmAndDelete(truck.name + u" wirklich löschen?"_s, &PricingListCubit::deleteTruckConfiguration,
                            truck.id));
}

// text and id are taken by value because the coroutine goes on after its caller has returned, when
// the model reference from the tab may no longer be valid. removal points to a member of the
// cubit, so one function serves all three lists.
QCoro::Task<> PricingListPage::confirmAndDelete(QString text, Removal removal, QString id)
{
    const auto cubit = m_cubit; // the cubit outlives the page while the server answers
    const bool confirmed = co_await ConfirmDialog::askDelete(this, std::move(text));
    // From here on only locals and parameters are used, no members of the page. Without a
    // confirmation the coroutine simply ends.
    if (confirmed)
        co_await ((*cubit).*removal)(std::move(id));
}
