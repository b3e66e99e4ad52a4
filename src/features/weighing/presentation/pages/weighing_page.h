#pragma once
#include "features/weighing/data/models/weighing_record_model.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AppBar;
class ExtendedFab;
class InventoryCubit;
class QStackedWidget;
class QTabBar;
class Router;
class StockMovementDialog;
class StockTab;
class WeighingListCubit;
class WeighingListTab;

// "Waage", the scale station's home at /weighing: the weighings ("Wiegungen") and the bulk-goods
// stock ("Lagerbestand"). Starts a new weighing, reopens one, books manual stock movements and
// opens the collective billing.
class WeighingPage : public QWidget
{
    Q_OBJECT
public:
    enum Tab { WeighingsTab = 0, StockTabIndex = 1 };

    WeighingPage(std::shared_ptr<WeighingListCubit> weighings, std::shared_ptr<InventoryCubit> stock,
                 Router &router, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    ExtendedFab *fab() const { return m_fab; }
    WeighingListTab *weighingsTab() const { return m_weighings; }
    StockTab *stockTab() const { return m_stock; }
    // The panel of the tab shown first (what a route fixture waits on).
    class StatePanel *panel() const;
    // The manual stock movement dialog while it is open.
    StockMovementDialog *movementDialog() const;

    void openBilling();
    void openMovementDialog();

private:
    void showTab(int index);
    void addNew();
    void open(const WeighingRecordModel &record);
    void reloadAll();

    std::shared_ptr<WeighingListCubit> m_weighingCubit;
    std::shared_ptr<InventoryCubit> m_stockCubit;
    Router &m_router;
    AppBar *m_bar;
    QTabBar *m_tabs;
    QStackedWidget *m_bodies;
    WeighingListTab *m_weighings;
    StockTab *m_stock;
    ExtendedFab *m_fab;
    QPointer<StockMovementDialog> m_dialog;
};
