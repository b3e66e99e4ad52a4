#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class Router;
class TruckConfigFormCubit;

// The page at /pricing/trucks/new (no configuration) and /pricing/trucks/:id/edit.
class TruckConfigFormPage : public QWidget
{
    Q_OBJECT
public:
    TruckConfigFormPage(std::shared_ptr<TruckConfigFormCubit> cubit, Router &router,
                        std::optional<TruckConfigurationModel> truck = std::nullopt,
                        QWidget *parent = nullptr);

    bool isEditing() const { return m_truck.has_value(); }
    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    // What the fields hold: all six, no payload when its field is empty.
    TruckConfigurationFormValues values() const;

private:
    void save();
    void render();

    std::shared_ptr<TruckConfigFormCubit> m_cubit;
    Router &m_router;
    std::optional<TruckConfigurationModel> m_truck;
    FormBinding<TruckConfigurationFormValues> m_binding;
    Form *m_form;
    BusyButton *m_save;
};
