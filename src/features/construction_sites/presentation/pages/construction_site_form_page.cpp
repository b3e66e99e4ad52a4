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
#include "core/widgets/form/field_line.h"
#include "core/widgets/form/form.h"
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

std::optional<QString> trimmedOrNone(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QDate> dateOf(const QVariant &value)
{
    const QDate date = value.toDate();
    if (value.isNull() || !date.isValid())
        return std::nullopt;
    return date;
}

QVariant dateValue(const std::optional<QDateTime> &moment)
{
    return moment ? QVariant(moment->date()) : QVariant();
}

} // namespace

ConstructionSiteFormPage::ConstructionSiteFormPage(std::shared_ptr<ConstructionSiteFormCubit> cubit,
                                                   Router &router, std::optional<ConstructionSiteModel> site,
                                                   MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_site(std::move(site))
{
    const QString title = isEditing() ? u"Baustelle bearbeiten"_s : u"Neue Baustelle"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    const ConstructionSiteModel *s = m_site ? &*m_site : nullptr;
    const auto text = [s](auto member) { return s ? QVariant(member(*s)) : QVariant(QString()); };
    const auto optionalText = [s](const std::optional<QString> ConstructionSiteModel::*member) {
        return QVariant(s ? (s->*member).value_or(QString()) : QString());
    };
    QVariantMap initial{
        {u"nickname"_s, text([](const auto &x) { return x.nickname; })},
        {u"street"_s, text([](const auto &x) { return x.street; })},
        {u"houseNumber"_s, optionalText(&ConstructionSiteModel::houseNumber)},
        {u"postalCode"_s, text([](const auto &x) { return x.postalCode; })},
        {u"city"_s, text([](const auto &x) { return x.city; })},
        {u"ortsteil"_s, text([](const auto &x) { return x.ortsteil; })},
        {u"country"_s, optionalText(&ConstructionSiteModel::country)},
        {u"bundesland"_s, optionalText(&ConstructionSiteModel::bundesland)},
        {u"regierungsbezirk"_s, optionalText(&ConstructionSiteModel::regierungsbezirk)},
        {u"kreis"_s, optionalText(&ConstructionSiteModel::kreis)},
        {u"status"_s, wireString(s ? s->status : ConstructionSiteStatus::geplant)},
        {u"siteType"_s, wireString(s ? s->siteType : SiteType::baustelle)},
        {u"notes"_s, text([](const auto &x) { return x.notes; })},
    };
    if (s) {
        initial.insert(u"clientId"_s, s->clientId);
        initial.insert(u"plannedStart"_s, dateValue(s->plannedStart));
        initial.insert(u"plannedEnd"_s, dateValue(s->plannedEnd));
        if (s->responsibleUserId)
            initial.insert(u"responsibleUserId"_s, *s->responsibleUserId);
    }

    m_form = new Form(initial);
    m_form->column()->setContentsMargins(16, 16, 16, 16);
    const auto required = QList<FieldValidator>{requiredValidator()};

    m_form
        ->add(new TextFormField(
            u"nickname"_s,
            {.label = u"Spitzname"_s, .hint = u"z.B. \"Baustelle Müller\", \"Abriss Hauptstraße\""_s}))
        ->setValidators(required);
    m_client = m_form->add(
        new DropdownFormField(u"clientId"_s, {}, {.label = u"Kunde"_s, .prefixIcon = u"person"_s}));
    m_client->setValidators(required);

    m_copy = new QPushButton(Icons::icon(u"content_copy"_s, AppTheme::scheme().primary, 18),
                             u"Kundenadresse übernehmen"_s);
    m_copy->setProperty("variant", u"text"_s);
    m_copy->setAccessibleName(u"Kundenadresse übernehmen"_s);
    auto *copyLine = fieldLine(m_form);
    copyLine->addWidget(m_copy);
    copyLine->addStretch();
    connect(m_copy, &QPushButton::clicked, this, &ConstructionSiteFormPage::copyClientAddress);

    m_address = AddressFields(m_form, std::move(mapSettings),
                              {.heading = u"Adresse"_s, .weight = HeadingWeight::Bold, .ownAddress = true},
                              s ? std::optional(GeoPoint{s->latitude, s->longitude}) : std::nullopt);

    m_form->column()->addWidget(heading(u"Planung"_s, HeadingWeight::Bold));
    auto *dateLine = fieldLine(m_form);
    inLine(m_form, dateLine, new DateFormField(u"plannedStart"_s, {.label = u"Geplanter Start"_s}));
    inLine(m_form, dateLine, new DateFormField(u"plannedEnd"_s, {.label = u"Geplantes Ende"_s}));
    m_form->add(new DropdownFormField(u"status"_s, enumChoices<ConstructionSiteStatus>(),
                                      {.label = u"Status"_s, .prefixIcon = u"flag"_s}));
    m_form->add(new DropdownFormField(u"siteType"_s,
                                      {{wireString(SiteType::baustelle), u"Baustelle"_s},
                                       {wireString(SiteType::lieferadresse), u"Lieferadresse"_s}},
                                      {.label = u"Standorttyp"_s, .prefixIcon = u"category"_s}));
    m_responsible = m_form->add(new DropdownFormField(
        u"responsibleUserId"_s, {}, {.label = u"Verantwortlicher"_s, .prefixIcon = u"badge"_s}));

    m_form->column()->addWidget(heading(u"Notizen"_s, HeadingWeight::Bold));
    m_form->add(new TextFormField(u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 4}));

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &ConstructionSiteFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_form, &Form::changed, this, [this](const QString &key, const QVariant &) {
        if (key == u"clientId"_s)
            updateCopyAction();
    });
    connect(m_cubit.get(), &CubitBase::changed, this, &ConstructionSiteFormPage::render);
    setListsReady(false);
    // Lists that arrived before the page existed (a cubit made elsewhere) are taken at once.
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&m_cubit->state());
        lists && lists->loaded)
        applyLists(*lists);
    updateCopyAction();
}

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
    updateCopyAction();
}

void ConstructionSiteFormPage::setListsReady(bool ready)
{
    // Until the lists are there the two choices stay empty and closed: nothing to pick from yet.
    m_listsReady = ready;
    m_client->setEnabled(ready);
    m_responsible->setEnabled(ready);
}

void ConstructionSiteFormPage::updateCopyAction()
{
    const QVariant chosen = m_form->value(u"clientId"_s);
    m_copy->setEnabled(!m_busy && !chosen.isNull() && !chosen.toString().isEmpty());
}

void ConstructionSiteFormPage::copyClientAddress()
{
    const QString id = m_form->value(u"clientId"_s).toString();
    if (id.isEmpty())
        return;
    const auto found = std::find_if(m_clients.cbegin(), m_clients.cend(),
                                    [&id](const ClientModel &client) { return client.id == id; });
    if (found == m_clients.cend())
        return;
    m_address.fill(*found);
    Notices::show(this, u"Kundenadresse übernommen"_s, NoticeKind::Info, 2000);
}

void ConstructionSiteFormPage::save()
{
    if (m_busy)
        return;
    if (!m_address.validate(this))
        return;
    const auto v = [this](const char16_t *key) { return m_form->value(QString::fromUtf16(key)); };

    ConstructionSiteInput input;
    input.nickname = v(u"nickname").toString().trimmed();
    input.clientId = v(u"clientId").toString();
    putAddress(input, m_address.read());
    input.status = v(u"status").toString();
    if (input.status.isEmpty())
        input.status = wireString(ConstructionSiteStatus::geplant);
    input.plannedStart = dateOf(v(u"plannedStart"));
    input.plannedEnd = dateOf(v(u"plannedEnd"));
    // An emptied date must leave the server too; one that was never there is simply not sent.
    input.plannedStartCleared = m_site && m_site->plannedStart && !input.plannedStart;
    input.plannedEndCleared = m_site && m_site->plannedEnd && !input.plannedEnd;
    if (const QString user = v(u"responsibleUserId").toString(); !user.isEmpty())
        input.responsibleUserId = user;
    const QString siteType = v(u"siteType").toString();
    input.siteType = siteType.isEmpty() ? wireString(SiteType::baustelle) : siteType;
    input.notes = trimmedOrNone(v(u"notes"));

    if (m_site)
        launch(m_cubit->updateSite(m_site->id, std::move(input)));
    else
        launch(m_cubit->createSite(std::move(input)));
}

void ConstructionSiteFormPage::render()
{
    const auto &state = m_cubit->state();
    m_busy =
        showSaveOutcome<ConstructionSiteFormLoading, ConstructionSiteFormSuccess, ConstructionSiteFormError>(
            this, m_router, m_form, m_save, state, u"Baustelle gespeichert"_s);
    m_address.location()->setEnabled(!m_busy);
    updateCopyAction();
    if (const auto *lists = std::get_if<ConstructionSiteFormInitial>(&state); lists && lists->loaded)
        applyLists(*lists);
    else if (!m_listsReady && std::holds_alternative<ConstructionSiteFormError>(state))
        setListsReady(true); // the lists failed: nothing more comes, the form stays usable
}
