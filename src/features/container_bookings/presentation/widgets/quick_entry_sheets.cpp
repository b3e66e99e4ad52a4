/*
 * Provides two modal sheets that create a client or a construction site without leaving the form
 * behind them. QuickEntrySheet owns the frame, the buttons, the location field and the lock during
 * a save; the subclasses place their fields and implement startSave. A save runs from save() over
 * startSave to the cubit, whose state change returns through render, which either stores the
 * created record and closes the sheet or shows the error and leaves it open. The show functions
 * open a sheet and hand back the created record, or none.
 */
#include "features/container_bookings/presentation/widgets/quick_entry_sheets.h"

#include "core/map/location_picker_field.h"
#include "core/pocketbase/error_text.h"
#include "core/state/launch.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/shared/presentation/address_fields.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kMaxWidth = 560;
// Kept free on each side of the sheet, so it counts twice: 32 pixels less in width and in height.
constexpr int kWindowMargin = 16;

// A text field of a sheet: its label, icon and input hints.
template <class V, class M>
FormItem<V> sheetText(M V::*member, const QString &key, const QString &label, const QString &icon = {},
                      Qt::InputMethodHints hints = Qt::ImhNone)
{
    return textField(member, key, {.label = label, .prefixIcon = icon, .inputHints = hints});
}

// The address part both sheets end their fields with, all of it required but the Ortsteil.
template <class V> void placeAddress(FormBinding<V> &binding)
{
    // Works for any values type that has members named street, postalCode, city and ortsteil,
    // which both sheets' types do.
    binding.place({
        sheetText(&V::street, u"street"_s, u"Straße"_s, u"location_on"_s).check(requiredValidator()),
        sideBySide({sheetText(&V::postalCode, u"postalCode"_s, u"PLZ"_s, {}, Qt::ImhDigitsOnly)
                        .check(requiredValidator())
                        .width(120),
                    sheetText(&V::city, u"city"_s, u"Stadt"_s).check(requiredValidator())}),
        sheetText(&V::ortsteil, u"ortsteil"_s, u"Ortsteil"_s, u"place"_s),
    });
}

} // namespace

// Builds only the shell. A subclass then has to place its fields, call addLocationField, since
// save() uses m_location without a check, and end with finishLayout.
QuickEntrySheet::QuickEntrySheet(QWidget *parent, const QString &title, MapSettings mapSettings)
    : AnswerOnceDialog(parent), m_mapSettings(std::move(mapSettings))
{
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *titleLabel = new QLabel(title);
    titleLabel->setProperty("textStyle", u"titleLarge"_s);
    titleLabel->setContentsMargins(24, 20, 24, 8);
    titleLabel->setWordWrap(true);
    outer->addWidget(titleLabel);

    m_form = new Form;
    m_form->column()->setContentsMargins(24, 8, 24, 16);
    m_form->column()->setSpacing(12);
    // Only the form scrolls; title and buttons lie outside the scroll area and stay visible when
    // the fields need more room than the sheet has.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_form);
    outer->addWidget(scroll, 1);

    m_cancel = new QPushButton(u"Abbrechen"_s);
    m_cancel->setProperty("variant", u"text"_s);
    m_cancel->setAccessibleName(m_cancel->text());
    m_save = new BusyButton(u"Speichern"_s);
    m_save->setProperty("variant", u"filled"_s);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 8, 24, 20);
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    // reject is overridden below, so this button obeys the same lock during a save as the other
    // ways to close.
    connect(m_cancel, &QPushButton::clicked, this, &QuickEntrySheet::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QVBoxLayout *QuickEntrySheet::column() const
{
    return m_form->column();
}

void QuickEntrySheet::addLocationField()
{
    // The location field is not part of the field binding. That is why save() validates it
    // separately and passes its position on as an argument.
    m_location = new LocationPickerField(m_mapSettings);
    requirePosition(m_location);
    column()->addWidget(m_location);
}

void QuickEntrySheet::finishLayout()
{
    // Must follow the last field: the stretch takes the spare room below the fields, and
    // fitToWindow measures the form as it stands at this moment.
    column()->addStretch();
    fitToWindow();
    m_save->setFocus();
}

// As wide as the form wants up to kMaxWidth, never wider or taller than the window it lies over.
void QuickEntrySheet::fitToWindow()
{
    // Used as it is when the sheet has no parent window to measure against.
    QSize room(kMaxWidth, 900);
    // A window of 500 by 700 leaves room for 468 by 668, and one of 1200 by 800 for 560 by 768, as
    // the width is capped by kMaxWidth.
    if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr)
        room = QSize(std::min(kMaxWidth, window->width() - 2 * kWindowMargin),
                     window->height() - 2 * kWindowMargin);
    // A scroll area caps its own size hint, so the height of the form is added to the dialog's
    // hint. The sum can be more than needed and is cut to the available room below.
    const int wanted = sizeHint().height() + m_form->sizeHint().height();
    // The upper bound is lifted to at least 320 because std::clamp requires it not to lie below
    // the lower one.
    resize(std::max(320, room.width()), std::clamp(wanted, 320, std::max(320, room.height())));
}

// The single switch for a running save. The flag makes save, reject and closeEvent hold back,
// while the disabled form keeps the entered values from changing under the request.
void QuickEntrySheet::setSaving(bool saving)
{
    m_saving = saving;
    m_form->setEnabled(!saving);
    m_save->setBusy(saving);
    m_cancel->setEnabled(!saving);
}

void QuickEntrySheet::save()
{
    // A second trigger while a save runs must not create the record twice.
    if (m_saving)
        return;
    // Both checks run before they are combined. Written as one condition, a failing form would
    // skip the location check, and its error would only show up at the next attempt.
    const bool fieldsValid = m_form->validate();
    const bool located = m_location->validate();
    if (fieldsValid && located)
        startSave(m_location->value().value_or(GeoPoint{}));
}

void QuickEntrySheet::succeed()
{
    // Cleared before accept(), because closing a dialog can deliver a close event, and closeEvent
    // refuses that while the flag is set.
    m_saving = false;
    accept();
}

// The Escape key arrives here too, as QDialog maps it to reject.
void QuickEntrySheet::reject()
{
    if (m_saving)
        return; // the answer of the running save must reach the caller
    QDialog::reject();
}

// Covers closing through the window frame, which comes as an event; ignoring it leaves the sheet
// open.
void QuickEntrySheet::closeEvent(QCloseEvent *event)
{
    if (m_saving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The base class is constructed before the members, so form() already returns the finished form
// when m_binding is initialised with it.
CreateClientSheet::CreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit,
                                     MapSettings mapSettings)
    : QuickEntrySheet(parent, u"Neuen Kunden anlegen"_s, std::move(mapSettings)), m_cubit(std::move(cubit)),
      m_binding(form(), {})
{
    using V = ClientFormValues;
    // Both stay null until place() has run, where into() fills them; the visibility code below
    // depends on that.
    SwitchFormField *isCompany = nullptr;
    TextFormField *companyName = nullptr;
    m_binding.place({
        switchField(&V::isCompany, u"isCompany"_s, u"Firmenkunde"_s).into(&isCompany),
        sheetText(&V::companyName, u"companyName"_s, u"Firmenname"_s, u"business"_s).into(&companyName),
        sheetText(&V::name, u"name"_s, u"Name"_s, u"person"_s).check(requiredValidator()),
    });
    placeAddress(m_binding);
    // The sheet starts with a private client. The connection below reacts only to changes, so the
    // first state has to be set by hand.
    companyName->setVisible(false);
    addLocationField();
    // A second place() call, since fields appear in the order they are added and these belong
    // below the location.
    m_binding.place({
        sideBySide(
            {sheetText(&V::phone, u"phone"_s, u"Telefon"_s, u"phone"_s, Qt::ImhDialableCharactersOnly),
             sheetText(&V::email, u"email"_s, u"E-Mail-Adresse"_s, u"email"_s, Qt::ImhEmailCharactersOnly)}),
    });
    finishLayout();

    connect(isCompany, &FormField::valueChanged, companyName,
            [companyName](const QVariant &on) { companyName->setVisible(on.toBool()); });
    connect(m_cubit.get(), &CubitBase::changed, this, &CreateClientSheet::render);
}

CreateClientSheet::~CreateClientSheet()
{
    m_cubit->close(); // a save still running ends on the server; its outcome is dropped
}

void CreateClientSheet::startSave(GeoPoint position)
{
    // texts trimmed, blank optional ones absent, a private client's company name too
    ClientFormValues values = m_binding.read();
    // The field is only hidden when the switch goes off and can still hold a name typed before,
    // which must not be saved for a private client.
    if (!values.isCompany)
        values.companyName = std::nullopt;
    values.latitude = position.latitude;
    values.longitude = position.longitude;
    launch(m_cubit->createClient(std::move(values)));
}

void CreateClientSheet::render()
{
    const auto &state = m_cubit->state();
    // Comes first and for each state, so an error unlocks the form and the buttons again before
    // its message is shown.
    setSaving(std::holds_alternative<ClientFormLoading>(state));
    if (const auto *success = std::get_if<ClientFormSuccess>(&state)) {
        // Stored before succeed(), because the accepted dialog is asked for created() as its
        // answer.
        m_created = success->client;
        succeed();
    } else if (const auto *error = std::get_if<ClientFormError>(&state)) {
        // The sheet stays open with all entries, so the user can correct them and save again.
        Notices::show(this, pb::errorText(error->message));
    }
}

// Starts with the given client, or an empty id if there is none, and a period from today to 30
// days later.
CreateSiteSheet::CreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                                 std::optional<QString> clientId, MapSettings mapSettings)
    : QuickEntrySheet(parent, u"Neue Baustelle anlegen"_s, std::move(mapSettings)), m_cubit(std::move(cubit)),
      m_binding(form(), {.clientId = clientId.value_or(QString()),
                         .plannedStart = QDate::currentDate(),
                         .plannedEnd = QDate::currentDate().addDays(30)})
{
    using V = ConstructionSiteInput;
    m_listsFailed = new ListsFailedBanner(u"Kunden und Benutzer konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadData()); });
    // Both choice fields start with empty lists; render fills them through m_client and
    // m_responsible once the cubit has read clients and users.
    m_binding.place({
        m_listsFailed,
        sheetText(&V::nickname, u"nickname"_s, u"Spitzname"_s, u"label"_s).check(requiredValidator()),
        choiceField(&V::clientId, u"clientId"_s, {}, {.label = u"Kunde"_s, .prefixIcon = u"person"_s},
                    choiceCodec<QString>())
            .check(requiredValidator())
            .into(&m_client),
    });
    placeAddress(m_binding);
    addLocationField();
    m_binding.place({
        sideBySide({dateField(&V::plannedStart, u"plannedStart"_s, {.label = u"Geplanter Start"_s}),
                    dateField(&V::plannedEnd, u"plannedEnd"_s, {.label = u"Geplantes Ende"_s})}),
        choiceField(&V::responsibleUserId, u"responsibleUserId"_s, {},
                    {.label = u"Verantwortlicher"_s, .prefixIcon = u"person_outline"_s},
                    choiceCodec<std::optional<QString>>())
            .check(requiredValidator())
            .into(&m_responsible),
    });
    finishLayout();

    connect(m_cubit.get(), &CubitBase::changed, this, &CreateSiteSheet::render);
    // Started after the connection and after all fields are placed, so that render receives the
    // answer and finds the widgets it fills.
    launch(m_cubit->loadData());
}

CreateSiteSheet::~CreateSiteSheet()
{
    // Ends this sheet's cubit with it, which is why each sheet needs one of its own.
    m_cubit->close();
}

void CreateSiteSheet::startSave(GeoPoint position)
{
    // an active site of the default type
    ConstructionSiteInput input = m_binding.read();
    // The binding knows nothing of the position, so it is added to the values after they were
    // read.
    input.latitude = position.latitude;
    input.longitude = position.longitude;
    input.status = wireString(ConstructionSiteStatus::aktiv);
    launch(m_cubit->createSite(std::move(input)));
}

void CreateSiteSheet::render()
{
    const auto &state = m_cubit->state();
    const bool saving = std::holds_alternative<ConstructionSiteFormLoading>(state);
    setSaving(saving);
    // This state carries the lists. It also clears an earlier failure, as a successful retry hides
    // the banner again.
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&state)) {
        QList<DropdownItem> clients;
        for (const auto &client : lists->clients)
            clients.append({client.id, client.displayName()});
        QList<DropdownItem> users;
        for (const auto &user : lists->users)
            users.append({user.id, user.name});
        m_client->setItems(std::move(clients));
        m_responsible->setItems(std::move(users));
        // Tells later errors apart: from here on an error is taken as a refused save, before as a
        // failed lookup of the lists.
        m_listsRead = true;
        m_listsFailed->hide();
    } else if (const auto *success = std::get_if<ConstructionSiteFormSuccess>(&state)) {
        // A success without a site leaves the sheet open, since there is no record to answer with.
        if (success->site) {
            m_created = success->site;
            succeed();
        }
    } else if (const auto *error = std::get_if<ConstructionSiteFormError>(&state)) {
        const QString text = pb::errorText(error->message);
        if (m_listsRead) {
            Notices::show(this, text); // a refused save; the lists read before stay
        } else {
            // Without the lists the required choices cannot be filled, so the failure stays in the
            // banner, next to its retry, and is not a passing notice.
            m_listsFailed->setText(u"Kunden und Benutzer konnten nicht geladen werden: %1"_s.arg(text));
            m_listsFailed->show();
        }
    }
}

QCoro::Task<std::optional<ClientModel>>
showCreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit, MapSettings mapSettings)
{
    // The answer comes from created(), which stays empty when the sheet is closed without a
    // successful save.
    return awaitAnswer(new CreateClientSheet(parent, std::move(cubit), std::move(mapSettings)),
                       &CreateClientSheet::created);
}

QCoro::Task<std::optional<ConstructionSiteModel>>
showCreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                    std::optional<QString> clientId, MapSettings mapSettings)
{
    // Takes the same path as the client sheet; the client id only preselects the choice, which the
    // user can still change.
    return awaitAnswer(
        new CreateSiteSheet(parent, std::move(cubit), std::move(clientId), std::move(mapSettings)),
        &CreateSiteSheet::created);
}
