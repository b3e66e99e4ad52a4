#pragma once
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/presentation/address_fields.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class DateFormField;
class DropdownFormField;
class EquipmentRentalFormCubit;
class ListsFailedBanner;
class LocationPickerField;
class QPushButton;
class QStackedWidget;
class Router;
class TextFormField;

// The page at /equipment-rentals/new (no rental) and /equipment-rentals/:id/edit (the rental to
// edit). It keeps the last client and site lists it got and always offers the rental's stored
// client and site, so neither a failed read nor a failed save clears them; the form keeps what
// was typed through every state.
class EquipmentRentalFormPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentRentalFormPage(std::shared_ptr<EquipmentRentalFormCubit> cubit, Router &router,
                            std::optional<EquipmentRentalModel> rental = std::nullopt,
                            QWidget *parent = nullptr);

    bool isEditing() const { return m_rental.has_value(); }
    Form *form() const { return m_form; }
    DropdownFormField *clientField() const { return m_client; }
    DropdownFormField *siteField() const { return m_site; }
    DateFormField *startField() const { return m_start; }
    DateFormField *endField() const { return m_end; }
    TextFormField *rateField() const { return m_rate; }
    LocationPickerField *locationField() const { return m_address.location(); }
    QPushButton *copyClientButton() const { return m_copyClient; }
    QPushButton *copySiteButton() const { return m_copySite; }
    BusyButton *saveButton() const { return m_save; }
    QWidget *listsFailedBanner() const;
    QPushButton *listsRetryButton() const;
    bool showsLoading() const;

    void save();

private:
    void render();
    void offerLists();
    void followChoices();
    void copyClientAddress();
    void copySiteAddress();
    void copyAddress(const Address &address, bool withHouseNumber, const QString &doneText);
    EquipmentRentalFormValues collectValues() const;

    std::shared_ptr<EquipmentRentalFormCubit> m_cubit;
    Router &m_router;
    std::optional<EquipmentRentalModel> m_rental;
    QList<ClientModel> m_clients;
    QList<ConstructionSiteModel> m_sites;
    QStackedWidget *m_faces;
    FormBinding<EquipmentRentalFormValues> m_binding;
    Form *m_form;
    ListsFailedBanner *m_listsFailed;
    DropdownFormField *m_client;
    QPushButton *m_copyClient;
    DropdownFormField *m_site;
    QPushButton *m_copySite;
    TextFormField *m_rate;
    DateFormField *m_start;
    DateFormField *m_end;
    AddressFields m_address;
    BusyButton *m_save;
    bool m_busy = false;
};
