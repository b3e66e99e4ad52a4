#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/weighing/data/models/manual_stock_movement.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class BusyButton;
class DropdownFormField;
class Form;
class InventoryCubit;
class QLabel;
class QPushButton;
class TextFormField;

// The quantity of a manual movement as typed: none unless it reads as a number (decimal comma or
// point) above 0.
std::optional<double> manualQuantity(const QString &text);

// "Lagerbewegung": a manual addition or withdrawal of one bulk-goods material. "Speichern" waits
// for the server: the dialog closes with the notice "Lagerbewegung gespeichert" once the movement
// is stored, and stays open with the server's error when it is not.
class StockMovementDialog : public QDialog
{
    Q_OBJECT
public:
    StockMovementDialog(std::shared_ptr<InventoryCubit> cubit, QWidget *parent);

    // The materials offered: one entry per price, by its name.
    void setPrices(QList<BulkGoodsPriceModel> prices);

    Form *form() const { return m_form; }
    DropdownFormField *materialField() const { return m_material; }
    DropdownFormField *typeField() const { return m_type; }
    TextFormField *quantityField() const { return m_quantity; }
    TextFormField *notesField() const { return m_notes; }
    BusyButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The refusal of the last save, empty while there is none.
    QString errorText() const;

private:
    QCoro::Task<> save();
    void setBusy(bool busy);

    std::shared_ptr<InventoryCubit> m_cubit;
    QList<BulkGoodsPriceModel> m_prices;
    bool m_notesTouched = false;
    FormBinding<ManualStockMovement> m_binding;
    Form *m_form;
    DropdownFormField *m_material;
    DropdownFormField *m_type;
    TextFormField *m_quantity;
    TextFormField *m_notes;
    QLabel *m_error;
    BusyButton *m_save;
    QPushButton *m_cancel;
};
