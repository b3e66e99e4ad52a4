#pragma once
#include <QCoro/QCoroTask>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>

class AppBar;
class BulkGoodsTab;
class ExtendedFab;
class LocationPricesTab;
class PricingListCubit;
class QStackedWidget;
class Router;
class StatePanel;
class TruckConfigsTab;
struct BulkGoodsPriceModel;
struct LocationPriceModel;
struct TruckConfigurationModel;

// The page at /pricing: the tabs "Materialien", "Standortpreise" and "LKW-Stunden" over the
// cubit's three lists, and "Leistungen", the article list the route hands in as articlesPage
// (the page owns it). reloadArticles reloads that list: the refresh button on that tab and a
// saved new article call it.
class PricingListPage : public QWidget
{
    Q_OBJECT
public:
    enum Tab { bulkGoodsTab = 0, locationsTab = 1, trucksTab = 2, articlesTab = 3 };

    PricingListPage(std::shared_ptr<PricingListCubit> cubit, Router &router, QWidget *articlesPage,
                    std::function<void()> reloadArticles = {}, QWidget *parent = nullptr);

    const std::shared_ptr<PricingListCubit> &cubit() const { return m_cubit; }
    AppBar *appBar() const { return m_bar; }
    StatePanel *panel() const { return m_panel; }
    BulkGoodsTab *bulkGoods() const { return m_bulkGoods; }
    LocationPricesTab *locations() const { return m_locations; }
    TruckConfigsTab *trucks() const { return m_trucks; }
    QWidget *articles() const { return m_articles; }
    ExtendedFab *addButton() const { return m_fab; }
    int currentTab() const;
    void selectTab(int index);

private:
    void showTab(int index);
    void render();
    void reload();
    void addNew();
    // Opens the route; a result of true reloads what it names, while the page is still shown.
    void openForm(const QString &location, std::any payload, std::function<void()> onSaved);
    void editBulkGoodsPrice(const BulkGoodsPriceModel &price);
    void editLocationPrice(const LocationPriceModel &place);
    void editTruckConfig(const TruckConfigurationModel &truck);
    void confirmDeleteBulkGoods(const BulkGoodsPriceModel &price);
    void confirmDeleteLocation(const LocationPriceModel &place);
    void confirmDeleteTruckConfig(const TruckConfigurationModel &truck);
    using Removal = QCoro::Task<> (PricingListCubit::*)(QString);
    QCoro::Task<> confirmAndDelete(QString text, Removal removal, QString id);
    void loadPrices();

    std::shared_ptr<PricingListCubit> m_cubit;
    Router &m_router;
    std::function<void()> m_reloadArticles;
    AppBar *m_bar;
    QStackedWidget *m_faces;     // the price panel, the article list
    QStackedWidget *m_priceTabs; // inside the price panel: tabs 0 to 2
    StatePanel *m_panel;
    BulkGoodsTab *m_bulkGoods;
    LocationPricesTab *m_locations;
    TruckConfigsTab *m_trucks;
    QWidget *m_articles;
    ExtendedFab *m_fab;
    int m_shownTab = 0;
    bool m_wasLoaded = false;
};
