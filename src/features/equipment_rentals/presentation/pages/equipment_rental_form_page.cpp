/*
 * Edits a rental or creates a new one, depending on whether a record was handed over. The
 * constructor builds all fields once; a binding maps them to the form values, except for the
 * address, which has its own group of fields and is merged in on saving. After that the cubit's
 * state drives the page through render: it switches between loading panel and form, fills the
 * client and site lists and reports the outcome of a save.
 */
#include "features/equipment_rentals/presentation/pages/equipment_rental_form_page.h"

#include "core/map/location_picker_field.h"
#include "core/map/map_settings.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/loading_panel.h"
#include "core/widgets/notices.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_form_cubit.h"
#include "features/shared/presentation/address_fields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

const QString kEndBeforeStart = u"Enddatum liegt vor dem Startdatum"_s;
// The value of "- Keine Baustelle -": no record id looks like it.
const QString kNoSite = u"-"_s;

// A stored or listed record under that id, or none.
template <class T> const T *findById(const QList<T> &records, const QString &id)
{
    // The result points into the list that was passed in, so it is valid only as long as that list
    // lives and is not changed.
    const auto found =
        std::find_if(records.cbegin(), records.cend(), [&id](const T &record) { return record.id == id; });
    return found == records.cend() ? nullptr : &*found;
}

QPushButton *copyButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setProperty("variant", u"text"_s);
    button->setIcon(Icons::icon(u"content_copy"_s, AppTheme::scheme().primary, 18));
    button->setAccessibleName(text);
    return button;
}

// Keeps a long name from widening the form: the combo cuts it instead.
void cutLongNames(DropdownFormField *field)
{
    field->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width follows from room for 12 characters and an icon, whatever the longest entry is.
    field->comboBox()->setMinimumContentsLength(12);
}

} // namespace

EquipmentRentalFormPage::EquipmentRentalFormPage(std::shared_ptr<EquipmentRentalFormCubit> cubit,
                                                 Router &router, std::optional<EquipmentRentalModel> rental,
                                                 QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_rental(std::move(rental))
{
    QVBoxLayout *layout =
        addFormPageBar(this, isEditing() ? u"Vermietung bearbeiten"_s : u"Neue Vermietung"_s, m_router);

    // Null for a new rental. It points into m_rental and is used only while the fields are being
    // built.
    const EquipmentRentalModel *r = m_rental ? &*m_rental : nullptr;
    using V = EquipmentRentalFormValues;
    const QDate today = QDate::currentDate();
    // A new rental starts today and ends seven days later: opened on the 1st, it proposes the 8th.
    // The other values keep their defaults.
    V opening{.startDate = today, .endDate = today.addDays(7)};
    // Replaces the proposed dates as well. A stored rental without a rate opens with 0, which the
    // rate codec below shows as an empty field. The address is missing here because its fields are
    // filled separately.
    if (r)
        opening = {.clientId = r->clientId,
                   .constructionSiteId = r->constructionSiteId,
                   .requestedCategory = r->requestedCategory,
                   .startDate = r->startDate,
                   .endDate = r->endDate,
                   .dailyRate = r->dailyRate.value_or(0),
                   .notes = r->notes,
                   .adminNotes = r->adminNotes};
    m_binding = FormBinding<V>(opening);
    m_form = m_binding.form();

    // no site is the list's first entry, "- Keine Baustelle -"
    const FieldCodec<std::optional<QString>> site{
        [](const std::optional<QString> &id) { return QVariant(id && !id->isEmpty() ? *id : kNoSite); },
        [](const QVariant &value) -> std::optional<QString> {
            // The way back from the list: a missing site was shown as the "-" entry, and "-" is
            // read as no site again. The marker thus never gets into the form values as if it were
            // an id.
            const QString id = value.toString();
            return id.isEmpty() || id == kNoSite ? std::nullopt : std::optional<QString>(id);
        }};
    // 0 is no rate: the empty field
    const FieldCodec<double> rate{
        [](const double &value) { return QVariant(value != 0 ? formatShortest(value) : QString()); },
        defaultCodec<double>().take};

    // Starts hidden. Its button only asks the cubit to load again; render decides from the
    // resulting state whether the banner shows.
    m_listsFailed = new ListsFailedBanner(u"Kunden und Baustellen konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadData()); });
    m_listsFailed->hide();
    m_form->column()->addWidget(m_listsFailed);

    m_copyClient = copyButton(u"Kundenadresse übernehmen"_s);
    connect(m_copyClient, &QPushButton::clicked, this, &EquipmentRentalFormPage::copyClientAddress);
    m_copySite = copyButton(u"Baustellenadresse übernehmen"_s);
    connect(m_copySite, &QPushButton::clicked, this, &EquipmentRentalFormPage::copySiteAddress);
    // The choices are empty for now and come from offerLists. The client is required, while the
    // site below carries no check because a rental can do without one.
    m_binding.place({
        choiceField(&V::clientId, u"clientId"_s, {}, {.label = u"Kunde"_s, .prefixIcon = u"person"_s},
                    choiceCodec<QString>())
            .check(requiredValidator())
            .into(&m_client),
    });
    // m_client is set by the into() above, so nothing may use it before the fields are placed; the
    // same goes for m_site.
    cutLongNames(m_client);
    m_form->column()->addWidget(m_copyClient, 0, Qt::AlignLeft);
    m_binding.place({
        choiceField(&V::constructionSiteId, u"constructionSiteId"_s, {},
                    {.label = u"Baustelle (optional)"_s, .prefixIcon = u"location_city"_s}, site)
            .into(&m_site),
    });
    cutLongNames(m_site);
    m_form->column()->addWidget(m_copySite, 0, Qt::AlignLeft);

    m_binding.place({
        heading(u"Angefragte Kategorie"_s, HeadingWeight::Bold),
        choiceField(&V::requestedCategory, u"requestedCategory"_s, enumChoices<EquipmentCategory>(),
                    {.label = u"Kategorie"_s, .prefixIcon = u"category"_s}),
        textField(&V::dailyRate, u"dailyRate"_s,
                  {.label = u"Tagessatz (€)"_s,
                   .prefixIcon = u"euro"_s,
                   .suffixText = u"€/Tag"_s,
                   .filter = decimalInputFilter(),
                   .inputHints = Qt::ImhFormattedNumbersOnly},
                  rate)
            .into(&m_rate),
    });

    m_form->column()->addWidget(heading(u"Zeitraum"_s, HeadingWeight::Bold));
    m_start = new DateFormField(u"startDate"_s, {.label = u"Startdatum"_s, .clearable = false});
    m_start->setValidators({requiredValidator()});
    m_end = new DateFormField(u"endDate"_s, {.label = u"Enddatum"_s, .clearable = false});
    // The start date is read at the moment of the check, so the current one counts. From the 10th
    // to the 10th passes, from the 10th to the 9th is refused, and a missing date is left to the
    // required check.
    m_end->setValidators({requiredValidator(), [this](const QVariant &value) -> std::optional<QString> {
                              const QDate start = m_start->date();
                              const QDate end = value.toDate();
                              if (start.isValid() && end.isValid() && end < start)
                                  return kEndBeforeStart;
                              return std::nullopt;
                          }});
    auto *dates = new QHBoxLayout;
    dates->setSpacing(16);
    dates->addWidget(m_start, 1, Qt::AlignTop);
    dates->addWidget(m_end, 1, Qt::AlignTop);
    m_form->column()->addLayout(dates);
    // The two dates stand side by side in a row of their own, so they are bound one by one here
    // instead of being placed by the binding.
    m_binding.bind(m_start, &V::startDate);
    m_binding.bind(m_end, &V::endDate);

    // A stored rental brings its position and address along, a new one starts with no position and
    // an empty address.
    m_address = AddressFields(m_form, MapSettings::fromBuild(),
                              {.heading = u"Lieferadresse"_s,
                               .weight = HeadingWeight::Bold,
                               .streetIcon = u"home"_s,
                               .ortsteilIcon = u"place"_s},
                              r ? std::optional(GeoPoint{r->latitude, r->longitude}) : std::nullopt,
                              r ? placeAddress(*r) : Address{});

    m_binding.place({
        heading(u"Notizen"_s, HeadingWeight::Bold),
        textField(&V::notes, u"notes"_s,
                  {.label = u"Notizen"_s, .prefixIcon = u"notes"_s, .multiLine = true, .lines = 3}),
        textField(&V::adminNotes, u"adminNotes"_s,
                  {.label = u"Interne Notizen"_s, .prefixIcon = u"shield"_s, .multiLine = true, .lines = 3}),
    });

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &EquipmentRentalFormPage::save);

    m_faces = new QStackedWidget;
    // The order matters: the panel is index 0 and the form index 1, and both render and
    // showsLoading count on these numbers.
    m_faces->addWidget(new LoadingPanel);
    auto *formFace = new QWidget;
    auto *formColumn = new QVBoxLayout(formFace);
    formColumn->setContentsMargins(0, 0, 0, 0);
    addScrollingForm(formColumn, m_form);
    m_faces->addWidget(formFace);
    layout->addWidget(m_faces, 1);

    connect(m_client, &FormField::valueChanged, this, &EquipmentRentalFormPage::followChoices);
    connect(m_site, &FormField::valueChanged, this, &EquipmentRentalFormPage::followChoices);
    // The end date is checked again only while it already shows an error. Changing the start first
    // therefore raises no complaint about an end date that the user has yet to adjust.
    connect(m_start, &FormField::valueChanged, this, [this] {
        // a new start date may settle or raise the end date's complaint
        if (!m_end->errorText().isEmpty())
            m_end->validate();
    });
    // Nothing has been read into m_clients and m_sites yet, so this first pass offers the "no
    // site" entry and, when editing, the stored client and site.
    offerLists();
    followChoices();
    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentRentalFormPage::render);
    // The cubit may already have reached a state before the page was connected to it. That state
    // sends no further signal, so it is taken over by hand.
    render();
}

QWidget *EquipmentRentalFormPage::listsFailedBanner() const
{
    return m_listsFailed;
}

QPushButton *EquipmentRentalFormPage::listsRetryButton() const
{
    return m_listsFailed->retryButton();
}

bool EquipmentRentalFormPage::showsLoading() const
{
    return m_faces->currentIndex() == 0;
}

// Rebuilds both lists from scratch and hands them over whole. The entries added for the stored
// client and site go only into the dropdowns, not into m_clients and m_sites, which is why the
// copy methods look into the rental as well.
void EquipmentRentalFormPage::offerLists()
{
    QList<DropdownItem> clients;
    for (const auto &client : std::as_const(m_clients))
        clients.append({client.id, client.displayName()});
    QList<DropdownItem> sites{{kNoSite, u"- Keine Baustelle -"_s}};
    for (const auto &site : std::as_const(m_sites))
        sites.append({site.id, site.nickname});
    // The stored client and site stay offered when the lists lack them (not read, failed, or
    // deleted since), so a save never drops them.
    if (m_rental && !m_rental->clientId.isEmpty() && !findById(m_clients, m_rental->clientId))
        clients.append(
            {m_rental->clientId, m_rental->client ? m_rental->client->displayName() : u"Bisheriger Kunde"_s});
    // A stored site missing from the list appears under its nickname, or under a general label
    // when the rental came without the expanded record.
    if (m_rental && !m_rental->constructionSiteId.isEmpty() &&
        !findById(m_sites, m_rental->constructionSiteId))
        sites.append({m_rental->constructionSiteId, m_rental->constructionSite
                                                        ? m_rental->constructionSite->nickname
                                                        : u"Bisherige Baustelle"_s});
    m_client->setItems(std::move(clients));
    m_site->setItems(std::move(sites));
}

void EquipmentRentalFormPage::followChoices()
{
    // Read through the binding and not from the combo, so that the "-" entry counts as no site and
    // hides the button.
    const EquipmentRentalFormValues values = m_binding.read();
    m_copyClient->setVisible(!values.clientId.isEmpty());
    m_copySite->setVisible(values.constructionSiteId.has_value());
}

// The client in the list comes first. The one expanded in the rental stands in only while its id
// is still the chosen one; otherwise the previous client's address would be copied for a different
// client.
void EquipmentRentalFormPage::copyClientAddress()
{
    const QString id = m_binding.read().clientId;
    const ClientModel *client = findById(m_clients, id);
    if (!client && m_rental && m_rental->client && m_rental->client->id == id)
        client = &*m_rental->client;
    if (!client) {
        Notices::show(this, u"Die Adresse des Kunden ist nicht verfügbar."_s);
        return;
    }
    // A client's address includes the house number; the site's, in copySiteAddress, is filled in
    // without it.
    copyAddress(*client, true, u"Kundenadresse übernommen"_s);
}

void EquipmentRentalFormPage::copySiteAddress()
{
    // No site becomes an empty id. The button is hidden in that case, but the method does not
    // depend on it.
    const QString id = m_binding.read().constructionSiteId.value_or(QString());
    const ConstructionSiteModel *site = findById(m_sites, id);
    if (!site && m_rental && m_rental->constructionSite && m_rental->constructionSite->id == id)
        site = &*m_rental->constructionSite;
    if (!site) {
        Notices::show(this, u"Die Adresse der Baustelle ist nicht verfügbar."_s);
        return;
    }
    copyAddress(*site, false, u"Baustellenadresse übernommen"_s);
}

void EquipmentRentalFormPage::copyAddress(const Address &address, bool withHouseNumber,
                                          const QString &doneText)
{
    m_address.fill(address, withHouseNumber);
    Notices::show(this, doneText, NoticeKind::Info, 2000);
}

// The binding knows nothing of the address fields, so its values are read first and the address is
// then put into them.
EquipmentRentalFormValues EquipmentRentalFormPage::collectValues() const
{
    EquipmentRentalFormValues values = m_binding.read();
    putAddress(values, m_address.read());
    return values;
}

void EquipmentRentalFormPage::save()
{
    // m_busy comes from the last render, so a second click during a save does nothing.
    if (m_busy)
        return;
    // A failed check ends the save before any value is collected or sent.
    if (!m_address.validate(this))
        return;
    auto values = collectValues();
    // The stored id decides which record is updated; the form itself has no field for it.
    if (m_rental)
        launch(m_cubit->updateRental(m_rental->id, std::move(values)));
    else
        launch(m_cubit->createRental(std::move(values)));
}

// Runs once at the end of the constructor and after every change of the cubit's state, so it has
// to cope with any state at any time.
void EquipmentRentalFormPage::render()
{
    const auto &state = m_cubit->state();
    // The initial state counts as loading too, so no form appears before the first load has given
    // a result.
    const bool loading = std::holds_alternative<EquipmentRentalFormLoading>(state) ||
                         std::holds_alternative<EquipmentRentalFormInitial>(state);
    m_faces->setCurrentIndex(loading ? 0 : 1);
    // The lists are taken over only when no save is running, which keeps the dropdowns unchanged
    // while the values are on their way. In an error state the page goes on with the lists it had.
    if (const auto *ready = std::get_if<EquipmentRentalFormReady>(&state); ready && !ready->isSubmitting) {
        m_clients = ready->clients;
        m_sites = ready->constructionSites;
        m_listsFailed->hide();
        offerLists();
    }
    // Only a failed read of the lists brings up the banner, not a failed save. It stays until a
    // ready state arrives outside of a save.
    const auto *error = std::get_if<EquipmentRentalFormError>(&state);
    if (error && error->listsFailed)
        m_listsFailed->show();
    const auto *ready = std::get_if<EquipmentRentalFormReady>(&state);
    m_busy = showSaveOutcome<EquipmentRentalFormSuccess, EquipmentRentalFormError>(
        this, m_router, m_form, m_save, state, ready && ready->isSubmitting, u"Vermietung gespeichert"_s);
    // Comes last because the lists may have been replaced above, and the copy buttons have to
    // match what is chosen now.
    followChoices();
}
