/*
 * Lets the user enter or change one client and saves it through a cubit. The constructor calls
 * build(), which fills a FormBinding from the stored client or a default one, places the fields,
 * and adds the address group and the save button. A press on that button runs save(), which
 * validates, joins the bound values with the address and launches a create or an update. The
 * cubit's changed signal then leads to render(), which reports the outcome. Whether m_client holds
 * a client decides between the two modes, and it stays as the constructor set it.
 */
#include "features/clients/presentation/pages/client_form_page.h"

#include "core/map/location_picker_field.h"
#include "core/map/map_settings.h"
#include "core/pocketbase/record_fields.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/validators.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "features/shared/presentation/address_fields.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The stored client as the form starts from it (the address is the address group's).
ClientFormValues startValues(const ClientModel &c)
{
    // An unset choice stays nullopt instead of becoming an empty text, so "nothing chosen" remains
    // distinct from a chosen value.
    const auto wire = [](const auto &value) {
        return value ? std::optional<QString>(wireString(*value)) : std::nullopt;
    };
    return {
        .name = c.name,
        .companyName = c.companyName,
        .isCompany = c.isCompany,
        .phone = c.phone,
        .email = c.email,
        .fax = c.fax,
        .website = c.website,
        .versandart = wire(c.versandart),
        .priceGroup = wire(c.priceGroup),
        .paymentMethod = wire(c.paymentMethod),
        .billingCycle = wire(c.billingCycle),
        .paymentTermDays = c.paymentTermDays,
        .remunerationMethod = wire(c.remunerationMethod),
        .remunerationTermDays = c.remunerationTermDays,
        .vatId = c.vatId,
        .taxNumber = c.taxNumber,
        .openBalance = c.openBalance,
        .iban = c.iban,
        .bic = c.bic,
        .bankName = c.bankName,
        .accountHolder = c.accountHolder,
        .sepaMandat = c.sepaMandat,
        .sepaMandatReference = c.sepaMandatReference,
        .sepaMandatDate = std::nullopt, // the date field's codec shows the stored moment
        .sepaMandatNotes = c.sepaMandatNotes,
    };
}

// Digits only; anything else keeps what the field had.
InputFilter digitsOnly()
{
    // The filter judges the whole text after the edit, not the single key: pasting "3a" into a
    // field that holds "1" leaves "1" and does not take over the 3. An empty text passes the loop,
    // so the field can be cleared.
    return [](const TextEditingValue &oldValue, const TextEditingValue &newValue) {
        for (const QChar c : newValue.text)
            if (c < u'0' || c > u'9')
                return oldValue;
        return newValue;
    };
}

// A term of days the record can hold: the server stores a whole number up to 2,147,483,647; a
// longer one would go out as none and clear the stored term.
FieldValidator termValidator()
{
    // toInt reports through ok whether the text fits an int: "2147483647" passes, "2147483648" is
    // refused. For an empty field ok starts as true and the parse is skipped, because toInt would
    // fail on it although the term is optional.
    return [](const QVariant &value) -> std::optional<QString> {
        const QString typed = value.toString().trimmed();
        bool ok = typed.isEmpty();
        if (!ok)
            typed.toInt(&ok, 10);
        if (!ok)
            return u"Höchstens 2.147.483.647 Tage"_s;
        return std::nullopt;
    };
}

} // namespace

// build() has to run before addScrollingForm and render(), because it sets m_form and m_save,
// which are null until then. render() is called once by hand so that the page matches the state
// the cubit already holds; later changes arrive through the signal.
ClientFormPage::ClientFormPage(std::shared_ptr<ClientFormCubit> cubit, Router &router,
                               std::optional<ClientModel> client, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_client(std::move(client))
{
    const QString title = isEditing() ? u"Kunde bearbeiten"_s : u"Neuer Kunde"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    build();

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &ClientFormPage::render);
    render();
}

void ClientFormPage::build()
{
    // A new client starts from a default ClientModel, so the fields are filled the same way in
    // both modes.
    const ClientModel c = m_client.value_or(ClientModel{});
    // The day is taken in local time: a mandate stored as 2024-05-31 22:00 UTC shows as 1 June in
    // a zone two hours ahead. It has to be set before mandateDate is built, whose first lambda
    // copies it.
    if (m_client && c.sepaMandatDate)
        m_storedMandateDate = c.sepaMandatDate->toLocalTime().date();
    using V = ClientFormValues;
    // The form comes out of the binding, so the binding is assigned first; the address group and
    // the save button then join that same form.
    m_binding = FormBinding<V>(startValues(c));
    m_form = m_binding.form();

    const auto choice = [](std::optional<QString> V::*member, const QString &key, QList<DropdownItem> items,
                           const QString &label) {
        return choiceField(member, key, std::move(items), {.label = label, .clearable = true},
                           choiceCodec<std::optional<QString>>());
    };
    // Filter and check complement each other: the filter refuses letters and signs as they are
    // entered, and the validator catches what digits alone can still get wrong, a number too large
    // such as 9999999999.
    const auto term = [](std::optional<int> V::*member, const QString &key, const QString &label) {
        return textField(member, key,
                         {.label = label,
                          .hint = u"z.B. 14, 30, 60"_s,
                          .suffixText = u"Tage"_s,
                          .filter = digitsOnly(),
                          .inputHints = Qt::ImhDigitsOnly})
            .check(termValidator());
    };
    // The date as picked; a stored one left alone goes back as it was read (UTC, "Z"), a picked
    // one as local midnight.
    const FieldCodec<std::optional<QString>> mandateDate{
        [date = m_storedMandateDate](const std::optional<QString> &) {
            // The bound value is ignored because startValues leaves sepaMandatDate at nullopt; the
            // field starts from the captured day instead. An invalid QDate, meaning no stored
            // date, becomes an empty QVariant.
            return date.isValid() ? QVariant(date) : QVariant();
        },
        [this](const QVariant &value) -> std::optional<QString> {
            // The comparison is by day, so picking another day and then the stored one again also
            // sends the stored moment. With 2024-05-31 22:00 UTC shown as 1 June, leaving 1 June
            // keeps 22:00 UTC, while picking 3 June sends 3 June 00:00 local time.
            const QDate date = value.toDate();
            if (!date.isValid())
                return std::nullopt;
            std::optional<QDateTime> moment;
            if (m_client && m_client->sepaMandatDate && date == m_storedMandateDate)
                moment = *m_client->sepaMandatDate;
            else
                moment = QDateTime(date, QTime(0, 0), Qt::LocalTime);
            return record_write::orNull(moment).toString();
        }};

    m_binding.place({
        switchField(&V::isCompany, u"isCompany"_s, u"Firmenkunde"_s,
                    [](bool on) { return on ? u"Firmenkunde"_s : u"Privatkunde"_s; }),
        // Shown only for a company; a name of blanks passes here and is sent as null.
        textField(&V::companyName, u"companyName"_s, {.label = u"Firmenname"_s})
            .check([](const QVariant &value) -> std::optional<QString> {
                if (value.toString().isEmpty())
                    return u"Pflichtfeld"_s;
                return std::nullopt;
            })
            .whenShown(),
        textField(&V::name, u"name"_s, {.label = u"Name"_s}).check(requiredValidator()),
    });

    // A new client passes no point, so the default model's coordinates are not taken for a chosen
    // place. The group's values are not part of m_binding, which is why collectValues() reads
    // m_address separately.
    m_address = AddressFields(m_form, MapSettings::fromBuild(), {.heading = u"Adresse"_s, .ownAddress = true},
                              m_client ? std::optional(GeoPoint{c.latitude, c.longitude}) : std::nullopt, c);

    m_binding.place({
        heading(u"Kontakt"_s),
        textField(&V::phone, u"phone"_s,
                  {.label = u"Telefon"_s, .inputHints = Qt::ImhDialableCharactersOnly}),
        textField(&V::fax, u"fax"_s, {.label = u"Fax"_s, .inputHints = Qt::ImhDialableCharactersOnly}),
        textField(&V::email, u"email"_s,
                  {.label = u"E-Mail-Adresse"_s, .inputHints = Qt::ImhEmailCharactersOnly})
            .check([](const QVariant &value) -> std::optional<QString> {
                // Blanks alone count as no address; any other text goes to emailCheck as typed,
                // outer blanks included.
                const QString typed = value.toString();
                if (typed.trimmed().isEmpty())
                    return std::nullopt; // optional
                return emailCheck(typed);
            }),
        textField(&V::website, u"website"_s,
                  {.label = u"Webseite"_s, .inputHints = Qt::ImhUrlCharactersOnly}),

        heading(u"Versandart & Preisgruppe"_s),
        choice(&V::versandart, u"versandart"_s, enumChoices<Versandart>(), u"Versandart"_s),
        choice(&V::priceGroup, u"priceGroup"_s, enumChoices<PriceGroup>(), u"Preisgruppe"_s),

        heading(u"Zahlungskonditionen"_s),
        choice(&V::paymentMethod, u"paymentMethod"_s, enumChoices<PaymentMethod>(), u"Zahlungsart"_s),
        choice(&V::billingCycle, u"billingCycle"_s, enumChoices<BillingCycle>(), u"Abrechnungszyklus"_s),
        term(&V::paymentTermDays, u"paymentTermDays"_s, u"Zahlungsziel"_s),

        heading(u"Vergütungskonditionen"_s),
        choice(&V::remunerationMethod, u"remunerationMethod"_s, enumChoices<PaymentMethod>(),
               u"Vergütungsart"_s),
        term(&V::remunerationTermDays, u"remunerationTermDays"_s, u"Vergütungsziel"_s),

        heading(u"Steuerinformationen"_s),
        textField(&V::vatId, u"vatId"_s, {.label = u"USt-IdNr."_s, .hint = u"DE123456789"_s}),
        textField(&V::taxNumber, u"taxNumber"_s, {.label = u"Steuernummer"_s}),
        // A decimal comma is what people type here; a text that is no number must not clear the
        // stored balance, so it is refused at the field.
        textField(
            &V::openBalance, u"openBalance"_s,
            {.label = u"Offene Posten"_s, .suffixText = u"€"_s, .inputHints = Qt::ImhFormattedNumbersOnly})
            .check([](const QVariant &value) -> std::optional<QString> {
                // An empty field passes, so a client can be saved without a balance.
                const QString typed = value.toString().trimmed();
                if (!typed.isEmpty() && !parseDecimal(typed))
                    return u"Ungültige Zahl"_s;
                return std::nullopt;
            }),

        heading(u"Bankverbindung"_s),
        textField(&V::accountHolder, u"accountHolder"_s, {.label = u"Kontoinhaber"_s}),
        textField(&V::iban, u"iban"_s, {.label = u"IBAN"_s, .hint = u"DE89 3704 0044 0532 0130 00"_s}),
        textField(&V::bic, u"bic"_s, {.label = u"BIC"_s}),
        textField(&V::bankName, u"bankName"_s, {.label = u"Bank"_s}),

        heading(u"SEPA-Mandat"_s),
        switchField(&V::sepaMandat, u"sepaMandat"_s, u"SEPA-Mandat vorhanden"_s),
        textField(&V::sepaMandatReference, u"sepaMandatReference"_s,
                  {.label = u"Mandatsreferenz"_s, .hint = u"z.B. Debitor-Nr."_s})
            .whenShown(),
        dateField(&V::sepaMandatDate, u"sepaMandatDate"_s, {.label = u"Unterschriftsdatum"_s}, mandateDate)
            .whenShown(),
        textField(&V::sepaMandatNotes, u"sepaMandatNotes"_s,
                  {.label = u"Anmerkungen zum Mandat"_s, .multiLine = true, .lines = 3})
            .whenShown(),
    });

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &ClientFormPage::save);

    followSwitches(); // the company's name and the mandate's fields as the switches stand
    // Both switches share one slot that works out both groups afresh, so it does not matter which
    // of them changed.
    for (FormField *toggle : {m_binding.field(&V::isCompany), m_binding.field(&V::sepaMandat)})
        connect(toggle, &FormField::valueChanged, this, &ClientFormPage::followSwitches);
}

// Derives visibility and label from the values now in the fields, so calling it again with the
// same switches gives the same result. With isCompany on, the name field stays in place but asks
// for the contact person.
void ClientFormPage::followSwitches()
{
    using V = ClientFormValues;
    const V values = m_binding.read();
    m_binding.field(&V::companyName)->setVisible(values.isCompany);
    m_binding.field(&V::name)->setLabel(values.isCompany ? u"Ansprechpartner"_s : u"Name"_s);
    // The braced list compiles because the three members have one type: the mandate date is held
    // as text like its neighbours. A member of another type would need its own statement.
    for (auto member : {&V::sepaMandatReference, &V::sepaMandatDate, &V::sepaMandatNotes})
        m_binding.field(member)->setVisible(values.sepaMandat);
}

// The binding does not carry the address, so putAddress adds it to the values read from the other
// fields.
ClientFormValues ClientFormPage::collectValues() const
{
    ClientFormValues values = m_binding.read();
    putAddress(values, m_address.read());
    return values;
}

// A failed validation ends the save with nothing sent; the check comes first because
// collectValues() runs none. The launched task is not awaited here: its result comes back through
// the changed signal and render().
void ClientFormPage::save()
{
    if (!m_address.validate(this))
        return;
    ClientFormValues values = collectValues();
    if (m_client)
        launch(m_cubit->updateClient(m_client->id, std::move(values)));
    else
        launch(m_cubit->createClient(std::move(values)));
}

// Also runs from the constructor, before any save was started, so it has to cope with the cubit's
// initial state. The template arguments name the states for a running, a finished and a failed
// save.
void ClientFormPage::render()
{
    showSaveOutcome<ClientFormLoading, ClientFormSuccess, ClientFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Kunde gespeichert"_s);
}
