#include "features/container_bookings/presentation/widgets/quick_entry_sheets.h"

#include "core/map/location_picker_field.h"
#include "core/pocketbase/error_text.h"
#include "core/state/launch.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/field_line.h"
#include "core/widgets/form/form.h"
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
constexpr int kWindowMargin = 16;

std::optional<QString> trimmedOrNone(const QVariantMap &values, const QString &key)
{
    const QString text = values.value(key).toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString trimmed(const QVariantMap &values, const QString &key)
{
    return values.value(key).toString().trimmed();
}

TextFormField *required(TextFormField *field)
{
    field->setValidators({requiredValidator()});
    return field;
}

} // namespace

QuickEntrySheet::QuickEntrySheet(QWidget *parent, const QString &title, QVariantMap initial,
                                 MapSettings mapSettings)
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

    m_form = new Form(std::move(initial));
    m_form->column()->setContentsMargins(24, 8, 24, 16);
    m_form->column()->setSpacing(12);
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

    connect(m_cancel, &QPushButton::clicked, this, &QuickEntrySheet::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QVBoxLayout *QuickEntrySheet::column() const
{
    return m_form->column();
}

void QuickEntrySheet::addLocationField()
{
    m_location = new LocationPickerField(m_mapSettings);
    requirePosition(m_location);
    column()->addWidget(m_location);
}

void QuickEntrySheet::finishLayout()
{
    column()->addStretch();
    fitToWindow();
    m_save->setFocus();
}

// As wide as the form wants up to kMaxWidth, never wider or taller than the window it lies over.
void QuickEntrySheet::fitToWindow()
{
    QSize room(kMaxWidth, 900);
    if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr)
        room = QSize(std::min(kMaxWidth, window->width() - 2 * kWindowMargin),
                     window->height() - 2 * kWindowMargin);
    const int wanted = sizeHint().height() + m_form->sizeHint().height();
    resize(std::max(320, room.width()), std::clamp(wanted, 320, std::max(320, room.height())));
}

void QuickEntrySheet::setSaving(bool saving)
{
    m_saving = saving;
    m_form->setEnabled(!saving);
    m_save->setBusy(saving);
    m_cancel->setEnabled(!saving);
}

void QuickEntrySheet::save()
{
    if (m_saving)
        return;
    const bool fieldsValid = m_form->validate();
    const bool located = m_location->validate();
    if (fieldsValid && located)
        startSave(m_form->values(), m_location->value().value_or(GeoPoint{}));
}

void QuickEntrySheet::succeed()
{
    m_saving = false;
    accept();
}

void QuickEntrySheet::reject()
{
    if (m_saving)
        return; // the answer of the running save must reach the caller
    QDialog::reject();
}

void QuickEntrySheet::closeEvent(QCloseEvent *event)
{
    if (m_saving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

ClientFormValues quickClientValues(const QVariantMap &values, double latitude, double longitude)
{
    ClientFormValues v;
    v.isCompany = values.value(u"isCompany"_s).toBool();
    v.companyName = v.isCompany ? trimmedOrNone(values, u"companyName"_s) : std::nullopt;
    v.name = trimmed(values, u"name"_s);
    v.street = trimmed(values, u"street"_s);
    v.postalCode = trimmed(values, u"postalCode"_s);
    v.city = trimmed(values, u"city"_s);
    v.ortsteil = trimmed(values, u"ortsteil"_s);
    v.latitude = latitude;
    v.longitude = longitude;
    v.phone = trimmedOrNone(values, u"phone"_s);
    v.email = trimmedOrNone(values, u"email"_s);
    return v;
}

ConstructionSiteInput quickSiteInput(const QVariantMap &values, double latitude, double longitude)
{
    ConstructionSiteInput input;
    input.nickname = trimmed(values, u"nickname"_s);
    input.clientId = values.value(u"clientId"_s).toString();
    input.street = trimmed(values, u"street"_s);
    input.postalCode = trimmed(values, u"postalCode"_s);
    input.city = trimmed(values, u"city"_s);
    input.ortsteil = trimmed(values, u"ortsteil"_s);
    input.latitude = latitude;
    input.longitude = longitude;
    input.status = u"aktiv"_s;
    if (const QDate start = values.value(u"plannedStart"_s).toDate(); start.isValid())
        input.plannedStart = start;
    if (const QDate end = values.value(u"plannedEnd"_s).toDate(); end.isValid())
        input.plannedEnd = end;
    if (const QString user = values.value(u"responsibleUserId"_s).toString(); !user.isEmpty())
        input.responsibleUserId = user;
    return input;
}

CreateClientSheet::CreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit,
                                     MapSettings mapSettings)
    : QuickEntrySheet(parent, u"Neuen Kunden anlegen"_s, {{u"isCompany"_s, false}}, std::move(mapSettings)),
      m_cubit(std::move(cubit))
{
    Form *f = form();
    auto *isCompany = f->add(new SwitchFormField(u"isCompany"_s, u"Firmenkunde"_s));
    auto *companyName =
        f->add(new TextFormField(u"companyName"_s, {.label = u"Firmenname"_s, .prefixIcon = u"business"_s}));
    companyName->setVisible(false);
    f->add(required(new TextFormField(u"name"_s, {.label = u"Name"_s, .prefixIcon = u"person"_s})));
    f->add(required(new TextFormField(u"street"_s, {.label = u"Straße"_s, .prefixIcon = u"location_on"_s})));
    QHBoxLayout *place = fieldLine(f);
    inLine(f, place,
           required(new TextFormField(u"postalCode"_s, {.label = u"PLZ"_s, .inputHints = Qt::ImhDigitsOnly})),
           0, 120);
    inLine(f, place, required(new TextFormField(u"city"_s, {.label = u"Stadt"_s})));
    f->add(new TextFormField(u"ortsteil"_s, {.label = u"Ortsteil"_s, .prefixIcon = u"place"_s}));
    addLocationField();
    QHBoxLayout *contact = fieldLine(f);
    inLine(f, contact,
           new TextFormField(u"phone"_s, {.label = u"Telefon"_s,
                                          .prefixIcon = u"phone"_s,
                                          .inputHints = Qt::ImhDialableCharactersOnly}));
    inLine(f, contact,
           new TextFormField(u"email"_s, {.label = u"E-Mail-Adresse"_s,
                                          .prefixIcon = u"email"_s,
                                          .inputHints = Qt::ImhEmailCharactersOnly}));
    finishLayout();

    connect(isCompany, &FormField::valueChanged, companyName,
            [companyName](const QVariant &on) { companyName->setVisible(on.toBool()); });
    connect(m_cubit.get(), &CubitBase::changed, this, &CreateClientSheet::render);
}

CreateClientSheet::~CreateClientSheet()
{
    m_cubit->close(); // a save still running ends on the server; its outcome is dropped
}

void CreateClientSheet::startSave(const QVariantMap &values, GeoPoint position)
{
    launch(m_cubit->createClient(quickClientValues(values, position.latitude, position.longitude)));
}

void CreateClientSheet::render()
{
    const auto &state = m_cubit->state();
    setSaving(std::holds_alternative<ClientFormLoading>(state));
    if (const auto *success = std::get_if<ClientFormSuccess>(&state)) {
        m_created = success->client;
        succeed();
    } else if (const auto *error = std::get_if<ClientFormError>(&state)) {
        Notices::show(this, pb::errorText(error->message));
    }
}

CreateSiteSheet::CreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                                 std::optional<QString> clientId, MapSettings mapSettings)
    : QuickEntrySheet(parent, u"Neue Baustelle anlegen"_s,
                      {{u"clientId"_s, clientId ? QVariant(*clientId) : QVariant()},
                       {u"plannedStart"_s, QDate::currentDate()},
                       {u"plannedEnd"_s, QDate::currentDate().addDays(30)}},
                      std::move(mapSettings)),
      m_cubit(std::move(cubit))
{
    Form *f = form();
    m_listsFailed = new ListsFailedBanner(u"Kunden und Benutzer konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadData()); });
    column()->addWidget(m_listsFailed);
    f->add(required(new TextFormField(u"nickname"_s, {.label = u"Spitzname"_s, .prefixIcon = u"label"_s})));
    m_client =
        f->add(new DropdownFormField(u"clientId"_s, {}, {.label = u"Kunde"_s, .prefixIcon = u"person"_s}));
    m_client->setValidators({requiredValidator()});
    f->add(required(new TextFormField(u"street"_s, {.label = u"Straße"_s, .prefixIcon = u"location_on"_s})));
    QHBoxLayout *place = fieldLine(f);
    inLine(f, place,
           required(new TextFormField(u"postalCode"_s, {.label = u"PLZ"_s, .inputHints = Qt::ImhDigitsOnly})),
           0, 120);
    inLine(f, place, required(new TextFormField(u"city"_s, {.label = u"Stadt"_s})));
    f->add(new TextFormField(u"ortsteil"_s, {.label = u"Ortsteil"_s, .prefixIcon = u"place"_s}));
    addLocationField();
    QHBoxLayout *dates = fieldLine(f);
    inLine(f, dates, new DateFormField(u"plannedStart"_s, {.label = u"Geplanter Start"_s}));
    inLine(f, dates, new DateFormField(u"plannedEnd"_s, {.label = u"Geplantes Ende"_s}));
    m_responsible = f->add(new DropdownFormField(
        u"responsibleUserId"_s, {}, {.label = u"Verantwortlicher"_s, .prefixIcon = u"person_outline"_s}));
    m_responsible->setValidators({requiredValidator()});
    finishLayout();

    connect(m_cubit.get(), &CubitBase::changed, this, &CreateSiteSheet::render);
    launch(m_cubit->loadData());
}

CreateSiteSheet::~CreateSiteSheet()
{
    m_cubit->close();
}

void CreateSiteSheet::startSave(const QVariantMap &values, GeoPoint position)
{
    launch(m_cubit->createSite(quickSiteInput(values, position.latitude, position.longitude)));
}

void CreateSiteSheet::render()
{
    const auto &state = m_cubit->state();
    const bool saving = std::holds_alternative<ConstructionSiteFormLoading>(state);
    setSaving(saving);
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&state)) {
        QList<DropdownItem> clients;
        for (const auto &client : lists->clients)
            clients.append({client.id, client.displayName()});
        QList<DropdownItem> users;
        for (const auto &user : lists->users)
            users.append({user.id, user.name});
        m_client->setItems(std::move(clients));
        m_responsible->setItems(std::move(users));
        m_listsRead = true;
        m_listsFailed->hide();
    } else if (const auto *success = std::get_if<ConstructionSiteFormSuccess>(&state)) {
        if (success->site) {
            m_created = success->site;
            succeed();
        }
    } else if (const auto *error = std::get_if<ConstructionSiteFormError>(&state)) {
        const QString text = pb::errorText(error->message);
        if (m_listsRead) {
            Notices::show(this, text); // a refused save; the lists read before stay
        } else {
            m_listsFailed->setText(u"Kunden und Benutzer konnten nicht geladen werden: %1"_s.arg(text));
            m_listsFailed->show();
        }
    }
}

QCoro::Task<std::optional<ClientModel>>
showCreateClientSheet(QWidget *parent, std::shared_ptr<ClientFormCubit> cubit, MapSettings mapSettings)
{
    return awaitAnswer(new CreateClientSheet(parent, std::move(cubit), std::move(mapSettings)),
                       &CreateClientSheet::created);
}

QCoro::Task<std::optional<ConstructionSiteModel>>
showCreateSiteSheet(QWidget *parent, std::shared_ptr<ConstructionSiteFormCubit> cubit,
                    std::optional<QString> clientId, MapSettings mapSettings)
{
    return awaitAnswer(
        new CreateSiteSheet(parent, std::move(cubit), std::move(clientId), std::move(mapSettings)),
        &CreateSiteSheet::created);
}
