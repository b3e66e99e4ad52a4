#pragma once
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/presentation/address_fields.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class LocationPickerField;
class Router;

// The page at /clients/new (no client) and /clients/:id/edit (the client to edit). A field the
// page hides keeps its last value and is sent with it; a field never shown sends null.
class ClientFormPage : public QWidget
{
    Q_OBJECT
public:
    ClientFormPage(std::shared_ptr<ClientFormCubit> cubit, Router &router,
                   std::optional<ClientModel> client = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_client.has_value(); }
    Form *form() const { return m_form; }
    LocationPickerField *locationField() const { return m_address.location(); }
    BusyButton *saveButton() const { return m_save; }

    // What a save would send now, read from the fields as the save button does (no checks run).
    ClientFormValues collectValues() const;

private:
    void build();
    void followSwitches();
    void save();
    void render();

    std::shared_ptr<ClientFormCubit> m_cubit;
    Router &m_router;
    std::optional<ClientModel> m_client;
    QDate m_storedMandateDate; // as the date field first shows it
    FormBinding<ClientFormValues> m_binding;
    Form *m_form = nullptr;
    AddressFields m_address;
    BusyButton *m_save = nullptr;
};
