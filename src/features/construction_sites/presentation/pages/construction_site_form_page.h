/*
 * Declares a form page that collects its input from a field binding and an address block, and
 * reacts to the states of a shared cubit. The accessors expose its widgets and the last lists
 * received.
 */
#pragma once
#include "core/map/map_settings.h"
#include "core/widgets/form/form_binding.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/named_refs.h"
#include "features/shared/presentation/address_fields.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class ConstructionSiteFormCubit;
struct ConstructionSiteFormInitial;
class DropdownFormField;
class LocationPickerField;
class QPushButton;
class Router;

// The page at /construction-sites/new (no site) and /construction-sites/:id/edit (the site to
// edit). The route starts the selection lists' load; the page keeps the last lists it got, so a
// failed save never empties the choices.
class ConstructionSiteFormPage : public QWidget
{
    Q_OBJECT
public:
    ConstructionSiteFormPage(std::shared_ptr<ConstructionSiteFormCubit> cubit, Router &router,
                             std::optional<ConstructionSiteModel> site = std::nullopt,
                             MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    bool isEditing() const { return m_site.has_value(); }
    Form *form() const { return m_form; }
    LocationPickerField *location() const { return m_address.location(); }
    QPushButton *copyAddressButton() const { return m_copy; }
    BusyButton *saveButton() const { return m_save; }
    const QList<ClientModel> &clients() const { return m_clients; }
    const QList<PersonRef> &users() const { return m_users; }

    // Does nothing while a save is running or when validation fails.
    void save();
    void copyClientAddress();

private:
    void render();
    void applyLists(const ConstructionSiteFormInitial &lists);
    void updateCopyAction();
    void setListsReady(bool ready);

    std::shared_ptr<ConstructionSiteFormCubit> m_cubit;
    Router &m_router;
    // Empty for a new site. save() compares the dates with this copy to notice which ones were
    // emptied.
    std::optional<ConstructionSiteModel> m_site;
    // Full records, from which copyClientAddress takes the address of the chosen client.
    QList<ClientModel> m_clients;
    QList<PersonRef> m_users;
    FormBinding<ConstructionSiteInput> m_binding;
    Form *m_form;
    // Both choice fields are assigned while the constructor places the fields and must not be used
    // earlier.
    DropdownFormField *m_client;
    DropdownFormField *m_responsible;
    AddressFields m_address;
    QPushButton *m_copy;
    BusyButton *m_save;
    bool m_busy = false;
    // Turns true when lists are applied, or when an error arrives before them.
    bool m_listsReady = false;
};
