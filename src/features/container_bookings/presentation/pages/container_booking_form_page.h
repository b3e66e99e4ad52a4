/*
 * Declares the booking form page, which ties a shared form cubit, a router and a FormBinding over
 * ContainerBookingFormValues to the widgets of one form. The accessors lend out those inner
 * widgets, while submit and the two copy methods can be called from outside as well as from the
 * page itself. The private methods split into building the form, rendering lists, vehicles and
 * previews, and looking things up when a field changes. Adding a client or site runs as a task
 * beside the form.
 */
#pragma once
#include "core/map/map_settings.h"
#include "core/widgets/form/form_binding.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/shared/presentation/address_fields.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BusyButton;
class ClientFormCubit;
class ConstructionSiteFormCubit;
class ContainerBookingFormCubit;
class DropdownFormField;
class DateFormField;
class FormField;
class ListsFailedBanner;
class LocationPickerField;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Router;
class SegmentedFormField;
struct ContainerBookingFormReady;

// Taking a new container booking (/bookings/new) or editing one (/bookings/:id/edit): client and
// site, delivery address, order, period, vehicle and notes, with the vehicle's stops that day and
// a price preview. Closes with true after a save; the two offer saves then open /orders/new.
class ContainerBookingFormPage : public QWidget
{
    Q_OBJECT
public:
    // The quick-entry sheets save through a fresh cubit each, made when a sheet opens.
    struct QuickEntry {
        // Each call has to yield a cubit of its own: the sheets close theirs when they are
        // destroyed, so one handed out twice would already be closed for the second sheet.
        std::function<std::shared_ptr<ClientFormCubit>()> clientForm;
        std::function<std::shared_ptr<ConstructionSiteFormCubit>()> siteForm;
    };
    // The three ways to save, passed to submit; m_lastAction starts as the plain save.
    enum class SaveAction { save, saveAndQuotation, saveAndOrderConfirmation };

    // The router is kept as a reference and so has to outlive the page. The optional booking is
    // stored, and build takes it as a pointer, which can be null when there is none.
    ContainerBookingFormPage(std::shared_ptr<ContainerBookingFormCubit> cubit, Router &router,
                             std::optional<ContainerBookingModel> booking, QuickEntry quickEntry,
                             MapSettings mapSettings, QWidget *parent = nullptr);

    // The accessors return borrowed pointers to widgets of this page; callers must neither delete
    // them nor keep them longer than the page.
    Form *form() const { return m_form; }
    LocationPickerField *locationField() const { return m_address.location(); }
    DropdownFormField *clientField() const { return m_client; }
    DropdownFormField *siteField() const { return m_site; }
    DropdownFormField *vehicleField() const { return m_vehicle; }
    SegmentedFormField *actionField() const { return m_action; }
    QPushButton *copyClientButton() const { return m_copyClient; }
    QPushButton *copySiteButton() const { return m_copySite; }
    QToolButton *addClientButton() const { return m_addClient; }
    QToolButton *addSiteButton() const { return m_addSite; }
    BusyButton *saveButton() const { return m_save; }
    QPushButton *saveAndQuotationButton() const { return m_saveQuotation; }
    QPushButton *saveAndOrderButton() const { return m_saveOrder; }
    ListsFailedBanner *listsFailed() const { return m_listsFailed; }
    ListsFailedBanner *availabilityFailed() const { return m_availabilityFailed; }
    QFrame *tourPreview() const { return m_tourCard; }
    QFrame *pricePreview() const { return m_priceCard; }
    // The texts of the two preview cards as they read, line by line.
    QStringList tourPreviewTexts() const;
    QStringList pricePreviewTexts() const;

    void submit(SaveAction action);
    void copyClientAddress();
    void copySiteAddress();

private:
    void build(const ContainerBookingModel *booking);
    void render();
    void showLists();
    void showVehicles();
    void showPreviews();
    void showTourPreview(const ContainerBookingFormReady *ready);
    void showPricePreview(const ContainerBookingFormReady *ready);
    void fieldChanged(const FormField *field);
    void lookUpDay();
    void lookUpVehicleTours();
    void copyAddress(const Address &address, bool withHouseNumber, const QString &notice);
    void setBusy(bool busy);
    void followFilings();
    // Both methods return a task, so their work can go on after the call has returned. The page
    // may be gone by then, and members may only be touched after that was ruled out.
    QCoro::Task<> addClient();
    QCoro::Task<> addSite();

    std::shared_ptr<ContainerBookingFormCubit> m_cubit;
    Router &m_router;
    std::optional<ContainerBookingModel> m_booking;
    QuickEntry m_quickEntry;
    MapSettings m_mapSettings;
    SaveAction m_lastAction = SaveAction::save;
    bool m_watchingFilings = false;
    bool m_saving = false; // a save was started and has not ended

    QWidget *m_loading;
    // Pointers initialised to nullptr can be tested before they are set. Those without an
    // initialiser hold an indeterminate value until the constructor assigns them, so nothing may
    // read them earlier.
    QScrollArea *m_scroll = nullptr;
    // Declared before m_form, and members are initialised in declaration order: an initialiser of
    // this binding cannot read m_form yet.
    FormBinding<ContainerBookingFormValues> m_binding;
    Form *m_form;
    ListsFailedBanner *m_listsFailed;
    DropdownFormField *m_client;
    QToolButton *m_addClient;
    QPushButton *m_copyClient;
    DropdownFormField *m_site;
    QToolButton *m_addSite;
    QPushButton *m_copySite;
    // Held by value, not as a pointer; locationField() asks it for the location widget, so there
    // is no second pointer to keep in step.
    AddressFields m_address;
    SegmentedFormField *m_action;
    DropdownFormField *m_type = nullptr;
    DateFormField *m_start = nullptr;
    DateFormField *m_end = nullptr;
    DropdownFormField *m_vehicle;
    ListsFailedBanner *m_availabilityFailed;
    QFrame *m_tourCard;
    QVBoxLayout *m_tourLines;
    QFrame *m_priceCard;
    QVBoxLayout *m_priceLines;
    BusyButton *m_save;
    QPushButton *m_saveQuotation;
    QPushButton *m_saveOrder;
};
