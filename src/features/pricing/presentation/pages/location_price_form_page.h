#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/pricing/data/models/location_price_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class LocationPriceFormCubit;
class Router;

// The page at /pricing/locations/new (no place) and /pricing/locations/:id/edit (the place).
class LocationPriceFormPage : public QWidget
{
    Q_OBJECT
public:
    LocationPriceFormPage(std::shared_ptr<LocationPriceFormCubit> cubit, Router &router,
                          std::optional<LocationPriceModel> place = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_place.has_value(); }
    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    // What the fields hold: the names, the seventeen amounts and the day.
    LocationPriceFormValues values() const;

private:
    void save();
    void render();

    std::shared_ptr<LocationPriceFormCubit> m_cubit;
    Router &m_router;
    std::optional<LocationPriceModel> m_place;
    FormBinding<LocationPriceFormValues> m_binding;
    Form *m_form;
    BusyButton *m_save;
};
