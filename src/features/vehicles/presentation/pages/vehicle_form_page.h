#pragma once
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/shared/data/models/named_refs.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class ContainerTypeChecks;
class DropdownFormField;
class QLabel;
class QPushButton;
class QToolButton;
class Router;
class VehicleFormCubit;
struct VehicleFormInitial;

// The page at /vehicles/new (no vehicle) and /vehicles/:id/edit (the vehicle to edit). The page
// keeps the last choice lists it got and always offers the vehicle's stored driver and truck
// configuration, so neither a failed list read nor a failed save clears a stored choice.
class VehicleFormPage : public QWidget
{
    Q_OBJECT
public:
    VehicleFormPage(std::shared_ptr<VehicleFormCubit> cubit, Router &router,
                    std::optional<VehicleModel> vehicle = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_vehicle.has_value(); }
    Form *form() const { return m_form; }
    DropdownFormField *driverField() const { return m_driver; }
    DropdownFormField *configurationField() const { return m_configuration; }
    BusyButton *saveButton() const { return m_save; }
    // The notice that the choice lists could not be read, with its retry.
    QWidget *listsFailedBanner() const { return m_listsFailed; }
    QPushButton *listsRetryButton() const { return m_retry; }
    QWidget *compatibilitySection() const { return m_section; }
    QToolButton *compatibilityToggle() const { return m_toggle; }
    bool isCompatibilityExpanded() const { return m_expanded; }
    QLabel *defaultsLabel() const { return m_defaults; }
    ContainerTypeChecks *excludedChecks() const { return m_excluded; }
    ContainerTypeChecks *additionalChecks() const { return m_additional; }

    void save();
    void setCompatibilityExpanded(bool expanded);

private:
    void buildCompatibility();
    void render();
    void applyLists(const VehicleFormInitial &lists);
    void offerChoices();
    void followType();
    VehicleType currentType() const;

    std::shared_ptr<VehicleFormCubit> m_cubit;
    Router &m_router;
    std::optional<VehicleModel> m_vehicle;
    QList<PersonRef> m_users;
    QList<TruckConfigurationModel> m_configurations;
    FormBinding<VehicleFormValues> m_binding;
    Form *m_form;
    DropdownFormField *m_driver;
    DropdownFormField *m_configuration;
    ListsFailedBanner *m_listsFailed;
    QPushButton *m_retry;
    QWidget *m_section;
    QToolButton *m_toggle;
    QLabel *m_defaults;
    QWidget *m_checksArea;
    ContainerTypeChecks *m_excluded;
    ContainerTypeChecks *m_additional;
    BusyButton *m_save;
    bool m_expanded = false;
    bool m_busy = false;
};
