#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BulkGoodsFormCubit;
class BusyButton;
class Router;

// The page at /pricing/bulk-goods/new (no price) and /pricing/bulk-goods/:id/edit (the price).
class BulkGoodsFormPage : public QWidget
{
    Q_OBJECT
public:
    BulkGoodsFormPage(std::shared_ptr<BulkGoodsFormCubit> cubit, Router &router,
                      std::optional<BulkGoodsPriceModel> price = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_price.has_value(); }
    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    // What the fields hold; the flat-rate fields are never among it.
    BulkGoodsPriceFormValues values() const;

private:
    void showDirectionFields();
    void save();
    void render();

    std::shared_ptr<BulkGoodsFormCubit> m_cubit;
    Router &m_router;
    std::optional<BulkGoodsPriceModel> m_price;
    FormBinding<BulkGoodsPriceFormValues> m_binding;
    Form *m_form;
    BusyButton *m_save;
};

// What a price field holds: "Pflichtfeld" when empty, "Ungültige Zahl" unless it reads as a
// number with a comma or a point as decimal separator, and no price below 0 (the server refuses
// those too).
std::optional<QString> priceEntryCheck(const QString &text);
