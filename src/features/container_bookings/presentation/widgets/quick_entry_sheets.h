#pragma once
// Creating a missing client or site from within the booking form: a modal dialog with a short
// form that saves through the client or site form cubit and hands the saved record back.
#include "core/map/map_settings.h"
#include "core/widgets/answer_once_dialog.h"
#include "core/widgets/form/form_binding.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class BusyButton;
class ClientFormCubit;
class ConstructionSiteFormCubit;
class DropdownFormField;
class ListsFailedBanner;
class LocationPickerField;
class QPushButton;
class QVBoxLayout;

// The frame both sheets share: title, a scrolling form, "Abbrechen" and "Speichern". While the
// save runs the form is disabled and the sheet cannot be left (escape, the close button and
// "Abbrechen" do nothing), so what the server answers always reaches the caller. It opens with
// open(), never a blocking exec(), and deletes itself once it has answered: accepted once a record
// was saved (the subclass holds it), left without one otherwise.
class QuickEntrySheet : public AnswerOnceDialog
{
    Q_OBJECT
public:
    Form *form() const { return m_form; }
    LocationPickerField *locationField() const { return m_location; }
    BusyButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }
    // Validates the fields and the position and starts the save, as "Speichern" does.
    void save();

    void reject() override;

protected:
    QuickEntrySheet(QWidget *parent, const QString &title, MapSettings mapSettings);

    QVBoxLayout *column() const;
    // The position picker, required; placed at the end of the column.
    void addLocationField();
    // The save button closes the column; called last by the subclass.
    void finishLayout();
    void setSaving(bool saving);
    virtual void startSave(GeoPoint position) = 0;
    void succeed();
    void closeEvent(QCloseEvent *event) override;

private:
    void fitToWindow();

    Form *m_form;
    LocationPickerField *m_location = nullptr;
    BusyButton *m_save;
    QPushButton *m_cancel;
    MapSettings m_mapSettings;
    bool m_saving = false;
};

// "Neuen Kunden anlegen": name, address, position, phone and e-mail, optionally a company.
class CreateClientSheet : public QuickEntrySheet
{
    Q_OBJECT
public:
    CreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit, MapSettings mapSettings);
    ~CreateClientSheet() override;

    std::optional<ClientModel> created() const { return m_created; }
    ClientFormCubit &cubit() const { return *m_cubit; }

protected:
    void startSave(GeoPoint position) override;

private:
    void render();

    std::shared_ptr<ClientFormCubit> m_cubit;
    FormBinding<ClientFormValues> m_binding;
    std::optional<ClientModel> m_created;
};

// "Neue Baustelle anlegen": nickname, client, address, position, planned dates and the
// responsible user. The client and user lists are read when the sheet opens; a failed read says
// so with a retry, and the lists read once stay through a save and its failure.
class CreateSiteSheet : public QuickEntrySheet
{
    Q_OBJECT
public:
    CreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                    std::optional<QString> clientId, MapSettings mapSettings);
    ~CreateSiteSheet() override;

    std::optional<ConstructionSiteModel> created() const { return m_created; }
    ConstructionSiteFormCubit &cubit() const { return *m_cubit; }
    DropdownFormField *clientField() const { return m_client; }
    DropdownFormField *responsibleField() const { return m_responsible; }
    ListsFailedBanner *listsFailed() const { return m_listsFailed; }

protected:
    void startSave(GeoPoint position) override;

private:
    void render();

    std::shared_ptr<ConstructionSiteFormCubit> m_cubit;
    FormBinding<ConstructionSiteInput> m_binding;
    DropdownFormField *m_client;
    DropdownFormField *m_responsible;
    ListsFailedBanner *m_listsFailed;
    bool m_listsRead = false;
    std::optional<ConstructionSiteModel> m_created;
};

// Open the sheet over the parent's window; the saved record, or none when it was left. The sheet
// takes a fresh cubit of its own and closes it when it goes.
QCoro::Task<std::optional<ClientModel>>
showCreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit, MapSettings mapSettings);
QCoro::Task<std::optional<ConstructionSiteModel>>
showCreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                    std::optional<QString> clientId, MapSettings mapSettings);
