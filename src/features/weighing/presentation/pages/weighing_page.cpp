/*
 * Joins the list of weighings and the stock in one page with two tabs, with a single floating
 * button whose label and action follow the current tab. Opening or creating a weighing goes
 * through the router with a reload of both lists for the return, while billing reloads the
 * weighings alone. Stock movements are entered in a dialog on this page, which opens at once and
 * gets its prices later from a coroutine.
 */
#include "features/weighing/presentation/pages/weighing_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/tab_bodies.h"
#include "features/shared/routes/paths.h"
#include "features/weighing/presentation/cubits/inventory_cubit.h"
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"
#include "features/weighing/presentation/widgets/stock_movement_dialog.h"
#include "features/weighing/presentation/widgets/stock_tab.h"
#include "features/weighing/presentation/widgets/weighing_list_tab.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace
{

// Fills the open dialog once the prices are read; a failed read leaves its list empty.
QCoro::Task<> offerPrices(std::shared_ptr<InventoryCubit> stock, QPointer<StockMovementDialog> dialog)
{
    try {
        // Both parameters are held by value in the coroutine: the shared pointer keeps the cubit
        // alive during the wait, and the QPointer turns null if the dialog is closed before the
        // answer.
        auto list = co_await stock->materials();
        if (dialog)
            dialog->setPrices(std::move(list));
    } catch (const std::exception &) {
        // the material stays required: the form cannot be saved without one
    }
}

} // namespace

WeighingPage::WeighingPage(std::shared_ptr<WeighingListCubit> weighings,
                           std::shared_ptr<InventoryCubit> stock, Router &router, QWidget *parent)
    : QWidget(parent), m_weighingCubit(std::move(weighings)), m_stockCubit(std::move(stock)), m_router(router)
{
    setAccessibleName(u"Waage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Waage"_s);
    m_bar->addTextAction(u"receipt_long"_s, u"Sammelabrechnung"_s, [this] { openBilling(); });
    m_bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reloadAll(); });
    m_tabs = m_bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    // The order of the tabs and of the bodies below must match the Tab enum, as showTab passes the
    // tab's index straight to m_bodies.
    m_tabs->addTab(Icons::icon(u"scale"_s, tabIcon), u"Wiegungen"_s);
    m_tabs->addTab(Icons::icon(u"warehouse"_s, tabIcon), u"Lagerbestand"_s);
    layout->addWidget(m_bar);

    m_bodies = new TabBodies;
    m_weighings = new WeighingListTab(m_weighingCubit, [this](const WeighingRecordModel &r) { open(r); });
    m_stock = new StockTab(m_stockCubit);
    m_bodies->addWidget(m_weighings);
    m_bodies->addWidget(m_stock);
    layout->addWidget(m_bodies, 1);

    m_fab = new ExtendedFab(u"add"_s, u"Neue Wiegung"_s, this);
    connect(m_fab, &QPushButton::clicked, this, [this] {
        if (m_tabs->currentIndex() == StockTabIndex)
            openMovementDialog();
        else
            addNew();
    });
    // Connected only after the bodies and the button exist, since showTab uses both. The tab bar
    // chose its first tab before that, so the call below sets the first body and label by hand.
    connect(m_tabs, &QTabBar::currentChanged, this, &WeighingPage::showTab);
    showTab(m_tabs->currentIndex());
}

StatePanel *WeighingPage::panel() const
{
    return m_weighings->panel();
}

StockMovementDialog *WeighingPage::movementDialog() const
{
    return m_dialog;
}

void WeighingPage::showTab(int index)
{
    m_bodies->setCurrentIndex(index);
    m_fab->setLabel(index == StockTabIndex ? u"Transaktion hinzufügen"_s : u"Neue Wiegung"_s);
}

void WeighingPage::reloadAll()
{
    // The two loads are launched separately; neither waits for the other.
    launch(m_weighingCubit->loadRecords());
    launch(m_stockCubit->loadInventory());
}

void WeighingPage::addNew()
{
    pushThenReload(m_router, this, paths::weighing.create(), {}, ReloadAfter::AnyReturn,
                   [this] { reloadAll(); });
}

void WeighingPage::open(const WeighingRecordModel &record)
{
    pushThenReload(m_router, this, paths::weighing.detail(record.id), record, ReloadAfter::AnyReturn,
                   [this] { reloadAll(); });
}

void WeighingPage::openBilling()
{
    // The lambda holds the cubit itself and not the page, and leaves the stock alone.
    pushThenReload(m_router, this, paths::weighingBilling(), {}, ReloadAfter::AnyReturn,
                   [cubit = m_weighingCubit] { launch(cubit->loadRecords()); });
}

void WeighingPage::openMovementDialog()
{
    // At most one dialog at a time. It deletes itself on closing, which sets this QPointer to null
    // and lets the next call open a new one.
    if (m_dialog)
        return;
    auto *dialog = new StockMovementDialog(m_stockCubit, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Must be set before offerPrices starts, which gets its own copy of this pointer; a null copy
    // would never receive the prices.
    m_dialog = dialog;
    launch(offerPrices(m_stockCubit, m_dialog));
    dialog->open();
}
