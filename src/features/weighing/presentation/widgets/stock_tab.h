#pragma once
#include "features/weighing/data/models/inventory_transaction_model.h"
#include "features/weighing/data/repositories/inventory_repository.h"

#include <QWidget>
#include <memory>

class CardListView;
class EmptyPanel;
class InventoryCubit;
class QStackedWidget;
class SegmentedButton;
class StatePanel;

// "12.500 t": three decimals with a decimal point, then the unit.
QString stockAmountText(double amount, const QString &unit);
// A movement's amount: its quantity where the record names a unit, else its tonnes.
double movementAmount(const InventoryTransactionModel &movement);
// The movement's time for the operator: local time, "dd.MM.yyyy HH:mm".
QString movementTimeText(const InventoryTransactionModel &movement);

// The "Lagerbestand" tab: "Bestände" (the stock per material and unit) or "Transaktionen" (the
// movements, newest first). The chosen view stays over reloads.
class StockTab : public QWidget
{
    Q_OBJECT
public:
    explicit StockTab(std::shared_ptr<InventoryCubit> cubit, QWidget *parent = nullptr);

    enum View { Stock = 0, Movements = 1 };
    StatePanel *panel() const { return m_panel; }
    SegmentedButton *viewSwitch() const { return m_switch; }
    View view() const;
    CardListView *stockList() const { return m_stock; }
    CardListView *movementList() const { return m_movements; }
    // Whether the chosen view shows "Kein Lagerbestand vorhanden".
    bool showsEmpty() const;

private:
    void render();
    void showView();

    std::shared_ptr<InventoryCubit> m_cubit;
    StatePanel *m_panel;
    SegmentedButton *m_switch;
    QStackedWidget *m_faces;
    CardListView *m_stock;
    CardListView *m_movements;
    EmptyPanel *m_empty;
};
