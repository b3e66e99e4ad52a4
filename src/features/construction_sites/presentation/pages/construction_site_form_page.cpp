/*
 * Lets the user create or edit a construction site and saves it through the form cubit. The
 * constructor builds the fields from the start values; the client and responsible choices stay
 * closed until the cubit delivers their lists or reports an error. The address is held by its own
 * block, so save() merges it with the bound fields before calling create or update. Every change
 * of the cubit's state arrives in render(), which updates the busy flag, shows the outcome of a
 * save and passes loaded lists on to applyLists().
 */
#include "features/construction_sites/presentation/pages/construction_site_form_page.h"

#include "core/map/location_picker_field.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/shared/presentation/address_fields.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The stored site as the form starts from it; a new one is a planned building site.
ConstructionSiteInput startValues(const std::optional<ConstructionSiteModel> &site)
{
    ConstructionSiteInput start{.siteType = wireString(SiteType::baustelle)};
    if (!site)
        return start;
    // Keeps only the calendar day and drops the time; a missing moment stays missing.
    const auto day = [](const std::optional<QDateTime> &moment) {
        return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
    };
    start = {.nickname = site->nickname,
             .clientId = site->clientId,
             .status = wireString(site->status),
             .plannedStart = day(site->plannedStart),
             .plannedEnd = day(site->plannedEnd),
             .responsibleUserId = site->responsibleUserId,
             .siteType = wireString(site->siteType),
             .notes = site->notes};
    // Has to follow the assignment above, which replaces the whole input and would wipe an address
    // put in earlier.
    putAddress(start, *site);
    return start;
}

} // namespace

// Order matters here: the fields and the save button must exist before the connections at the end,
// because the connected methods use them without a null check.
ConstructionSiteFormPage::ConstructionSiteFormPage(std::shared_ptr<ConstructionSiteFormCubit> cubit,
                                                   Router &router, std::optional<ConstructionSiteModel> site,
                                                   MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_site(std::move(site))
{
    const QString title = isEditing() ? u"Baustelle bearbeiten"_s : u"Neue Baustelle"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    // Null for a new site, which then gets no map position and an empty address further down.
    const ConstructionSiteModel *s = m_site ? &*m_site : nullptr;
    using V = ConstructionSiteInput;
    m_binding = FormBinding<V>(startValues(m_site));
    m_form = m_binding.form();

    m_copy = new QPushButton(Icons::icon(u"content_copy"_s, AppTheme::scheme().primary, 18),
                             u"Kundenadresse übernehmen"_s);
    m_copy->setProperty("variant", u"text"_s);
    m_copy->setAccessibleName(u"Kundenadresse übernehmen"_s);
    connect(m_copy, &QPushButton::clicked, this, &ConstructionSiteFormPage::copyClientAddress);
    auto *copyLine = new QWidget;
    auto *copyRow = new QHBoxLayout(copyLine);
    copyRow->setContentsMargins(0, 0, 0, 0);
    copyRow->setSpacing(16);
    copyRow->setAlignment(Qt::AlignTop);
    copyRow->addWidget(m_copy);
    copyRow->addStretch();

    // The client choice starts without items; applyLists fills it later. into() stores the created
    // field in m_client, so that its items and enabled state can be changed afterwards.
    m_binding.place({
        textField(&V::nickname, u"nickname"_s,
                  {.label = u"Spitzname"_s, .hint = u"z.B. \"Baustelle Müller\", \"Abriss Hauptstraße\""_s})
            .check(requiredValidator()),
        choiceField(&V::clientId, u"clientId"_s, {}, {.label = u"Kunde"_s, .prefixIcon = u"person"_s},
                    choiceCodec<QString>())
            .check(requiredValidator())
            .into(&m_client),
        copyLine,
    });

    m_address = AddressFields(m_form, std::move(mapSettings),
                              {.heading = u"Adresse"_s, .weight = HeadingWeight::Bold, .ownAddress = true},
                              s ? std::optional(GeoPoint{s->latitude, s->longitude}) : std::nullopt,
                              s ? Address(*s) : Address{});

    m_binding.place({
        heading(u"Planung"_s, HeadingWeight::Bold),
        sideBySide({dateField(&V::plannedStart, u"plannedStart"_s, {.label = u"Geplanter Start"_s}),
                    dateField(&V::plannedEnd, u"plannedEnd"_s, {.label = u"Geplantes Ende"_s})}),
        choiceField(&V::status, u"status"_s, enumChoices<ConstructionSiteStatus>(),
                    {.label = u"Status"_s, .prefixIcon = u"flag"_s}),
        choiceField(&V::siteType, u"siteType"_s,
                    {{wireString(SiteType::baustelle), u"Baustelle"_s},
                     {wireString(SiteType::lieferadresse), u"Lieferadresse"_s}},
                    {.label = u"Standorttyp"_s, .prefixIcon = u"category"_s}),
        choiceField(&V::responsibleUserId, u"responsibleUserId"_s, {},
                    {.label = u"Verantwortlicher"_s, .prefixIcon = u"badge"_s},
                    choiceCodec<std::optional<QString>>())
            .into(&m_responsible),
        heading(u"Notizen"_s, HeadingWeight::Bold),
        textField(&V::notes, u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 4}),
    });

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &ConstructionSiteFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_client, &FormField::valueChanged, this, &ConstructionSiteFormPage::updateCopyAction);
    connect(m_cubit.get(), &CubitBase::changed, this, &ConstructionSiteFormPage::render);
    // Closes the choices first, so that lists already present can open them again just below; the
    // other way round they would stay closed.
    setListsReady(false);
    // Lists that arrived before the page existed (a cubit made elsewhere) are taken at once.
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&m_cubit->state());
        lists && lists->loaded)
        applyLists(*lists);
    updateCopyAction();
}

// Can run more than once, since each loaded state brings it back here. A choice that is still
// among the new entries survives, and the full records are kept in members because the dropdown
// items hold only id and name.
void ConstructionSiteFormPage::applyLists(const ConstructionSiteFormInitial &lists)
{
    m_clients = lists.clients;
    m_users = lists.users;
    QList<DropdownItem> clientItems;
    clientItems.reserve(m_clients.size());
    for (const auto &client : std::as_const(m_clients))
        clientItems.append({client.id, client.displayName()});
    QList<DropdownItem> userItems;
    userItems.reserve(m_users.size());
    for (const auto &user : std::as_const(m_users))
        userItems.append({user.id, user.name});

    // A stored choice that is not among the loaded entries is left empty, to be made again.
    const auto offer = [](DropdownFormField *field, QList<DropdownItem> items) {
        // Read before setItems, so the check uses the choice as it stood. With "c7" held and only
        // "c1" and "c2" loaded, the field is emptied; with "c2" held it stays.
        const QVariant held = field->value();
        const bool known = std::any_of(items.cbegin(), items.cend(),
                                       [&held](const DropdownItem &item) { return item.value == held; });
        field->setItems(std::move(items));
        if (!held.isNull() && !known)
            field->setValue(QVariant());
    };
    offer(m_client, std::move(clientItems));
    offer(m_responsible, std::move(userItems));
    setListsReady(true);
    // The held client may just have been cleared, and then the copy button must close too.
    updateCopyAction();
}

void ConstructionSiteFormPage::setListsReady(bool ready)
{
    // Until the lists are there the two choices stay empty and closed: nothing to pick from yet.
    m_listsReady = ready;
    // Only these two fields depend on the lists; the others can be filled in while the load is
    // running.
    m_client->setEnabled(ready);
    m_responsible->setEnabled(ready);
}

void ConstructionSiteFormPage::updateCopyAction()
{
    // Copying needs a chosen client and no save in progress. It is worked out anew after a client
    // change, new lists and each state change, because any of them can alter the answer.
    m_copy->setEnabled(!m_busy && !m_binding.read().clientId.isEmpty());
}

void ConstructionSiteFormPage::copyClientAddress()
{
    const QString id = m_binding.read().clientId;
    if (id.isEmpty())
        return;
    // Until lists arrive m_clients is empty, so nothing is found and the address stays as it is.
    const auto found = std::find_if(m_clients.cbegin(), m_clients.cend(),
                                    [&id](const ClientModel &client) { return client.id == id; });
    if (found == m_clients.cend())
        return;
    m_address.fill(*found);
    Notices::show(this, u"Kundenadresse übernommen"_s, NoticeKind::Info, 2000);
}

void ConstructionSiteFormPage::save()
{
    // m_busy is written only in render(), from the cubit's state; a second click or a direct call
    // during a save ends here.
    if (m_busy)
        return;
    // Stops before anything is read or sent when the input is not valid.
    if (!m_address.validate(this))
        return;
    ConstructionSiteInput input = m_binding.read();
    // The address is edited through m_address and not through the fields placed in m_binding, so
    // its current values are added here.
    putAddress(input, m_address.read());
    if (input.status.isEmpty())
        input.status = wireString(ConstructionSiteStatus::geplant);
    // An emptied date must leave the server too; one that was never there is simply not sent.
    input.plannedStartCleared = m_site && m_site->plannedStart && !input.plannedStart;
    // True only when the stored site had an end date and the field is now empty. Moving the date
    // to another day gives false, and so does a new site, which has no stored date to clear.
    input.plannedEndCleared = m_site && m_site->plannedEnd && !input.plannedEnd;
    // The type is optional in the input, so both a missing and an empty value fall back to a
    // building site.
    if (!input.siteType || input.siteType->isEmpty())
        input.siteType = wireString(SiteType::baustelle);

    // The stored site decides between update and create. The outcome is not awaited here; it comes
    // back through render().
    if (m_site)
        launch(m_cubit->updateSite(m_site->id, std::move(input)));
    else
        launch(m_cubit->createSite(std::move(input)));
}

void ConstructionSiteFormPage::render()
{
    const auto &state = m_cubit->state();
    // Must come first, because the location field and the copy button below depend on the new
    // m_busy.
    m_busy =
        showSaveOutcome<ConstructionSiteFormLoading, ConstructionSiteFormSuccess, ConstructionSiteFormError>(
            this, m_router, m_form, m_save, state, u"Baustelle gespeichert"_s);
    m_address.location()->setEnabled(!m_busy);
    updateCopyAction();
    // An error that arrives once the lists are ready enters neither branch, so the choices and
    // their entries stay as they were.
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&state); lists && lists->loaded)
        applyLists(*lists);
    else if (!m_listsReady && std::holds_alternative<ConstructionSiteFormError>(state))
        setListsReady(true); // the lists failed: nothing more comes, the form stays usable
}
