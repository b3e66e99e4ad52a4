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

QVariantMap initialValues(const ClientModel &c, const QDate &mandateDate)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    const auto wireOrNull = [](const auto &value) {
        return value ? QVariant(wireString(*value)) : QVariant();
    };
    const auto count = [](const std::optional<int> &value) {
        return value ? QString::number(*value) : QString();
    };
    return {
        {u"isCompany"_s, c.isCompany},
        {u"companyName"_s, c.companyName},
        {u"name"_s, c.name},
        {u"street"_s, c.street},
        {u"houseNumber"_s, text(c.houseNumber)},
        {u"postalCode"_s, c.postalCode},
        {u"city"_s, c.city},
        {u"ortsteil"_s, c.ortsteil},
        {u"country"_s, text(c.country)},
        {u"bundesland"_s, text(c.bundesland)},
        {u"regierungsbezirk"_s, text(c.regierungsbezirk)},
        {u"kreis"_s, text(c.kreis)},
        {u"phone"_s, c.phone},
        {u"fax"_s, text(c.fax)},
        {u"email"_s, c.email},
        {u"website"_s, text(c.website)},
        {u"versandart"_s, wireOrNull(c.versandart)},
        {u"priceGroup"_s, wireOrNull(c.priceGroup)},
        {u"paymentMethod"_s, wireOrNull(c.paymentMethod)},
        {u"billingCycle"_s, wireOrNull(c.billingCycle)},
        {u"paymentTermDays"_s, count(c.paymentTermDays)},
        {u"remunerationMethod"_s, wireOrNull(c.remunerationMethod)},
        {u"remunerationTermDays"_s, count(c.remunerationTermDays)},
        {u"vatId"_s, text(c.vatId)},
        {u"taxNumber"_s, text(c.taxNumber)},
        {u"openBalance"_s, c.openBalance ? formatShortest(*c.openBalance) : QString()},
        {u"accountHolder"_s, text(c.accountHolder)},
        {u"iban"_s, text(c.iban)},
        {u"bic"_s, text(c.bic)},
        {u"bankName"_s, text(c.bankName)},
        {u"sepaMandat"_s, c.sepaMandat},
        {u"sepaMandatReference"_s, text(c.sepaMandatReference)},
        {u"sepaMandatDate"_s, mandateDate.isValid() ? QVariant(mandateDate) : QVariant()},
        {u"sepaMandatNotes"_s, text(c.sepaMandatNotes)},
    };
}

// Digits only; anything else keeps what the field had.
InputFilter digitsOnly()
{
    return [](const TextEditingValue &oldValue, const TextEditingValue &newValue) {
        for (const QChar c : newValue.text)
            if (c < u'0' || c > u'9')
                return oldValue;
        return newValue;
    };
}

std::optional<QString> trimmedOrNull(const QVariantMap &values, const QString &key)
{
    const QString value = values.value(key).toString().trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

std::optional<QString> choiceOrNull(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// A term of days the record can hold: the server stores a whole number up to 2,147,483,647; a
// longer one would go out as none and clear the stored term.
FieldValidator termValidator()
{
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

std::optional<int> integerOrNull(const QVariantMap &values, const QString &key)
{
    bool ok = false;
    const int number = values.value(key).toString().trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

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
    const ClientModel c = m_client.value_or(ClientModel{});
    if (m_client && c.sepaMandatDate)
        m_storedMandateDate = c.sepaMandatDate->toLocalTime().date();
    m_form = new Form(initialValues(c, m_storedMandateDate));
    QVBoxLayout *column = m_form->column();
    column->setContentsMargins(16, 16, 16, 16);

    const auto textField = [this](const QString &key, TextFieldOptions options) {
        return m_form->add(new TextFormField(key, options));
    };
    const auto choice = [this](const QString &key, QList<DropdownItem> items, const QString &label) {
        return m_form->add(new DropdownFormField(key, std::move(items), {.label = label, .clearable = true}));
    };
    const auto section = [column](const QString &title) { column->addWidget(heading(title)); };

    m_form->add(new SwitchFormField(u"isCompany"_s, u"Firmenkunde"_s,
                                    [](bool on) { return on ? u"Firmenkunde"_s : u"Privatkunde"_s; }));
    auto *companyName = textField(u"companyName"_s, {.label = u"Firmenname"_s});
    companyName->setValidators({[](const QVariant &value) -> std::optional<QString> {
        // Shown only for a company; a name of blanks passes here and is sent as null.
        if (value.toString().isEmpty())
            return u"Pflichtfeld"_s;
        return std::nullopt;
    }});
    textField(u"name"_s, {.label = u"Name"_s})->setValidators({requiredValidator()});

    m_address = AddressFields(m_form, MapSettings::fromBuild(), {.heading = u"Adresse"_s, .ownAddress = true},
                              m_client ? std::optional(GeoPoint{c.latitude, c.longitude}) : std::nullopt);

    section(u"Kontakt"_s);
    textField(u"phone"_s, {.label = u"Telefon"_s, .inputHints = Qt::ImhDialableCharactersOnly});
    textField(u"fax"_s, {.label = u"Fax"_s, .inputHints = Qt::ImhDialableCharactersOnly});
    textField(u"email"_s, {.label = u"E-Mail-Adresse"_s, .inputHints = Qt::ImhEmailCharactersOnly})
        ->setValidators({[](const QVariant &value) -> std::optional<QString> {
            const QString typed = value.toString();
            if (typed.trimmed().isEmpty())
                return std::nullopt; // optional
            return emailCheck(typed);
        }});
    textField(u"website"_s, {.label = u"Webseite"_s, .inputHints = Qt::ImhUrlCharactersOnly});

    section(u"Versandart & Preisgruppe"_s);
    choice(u"versandart"_s, enumChoices<Versandart>(), u"Versandart"_s);
    choice(u"priceGroup"_s, enumChoices<PriceGroup>(), u"Preisgruppe"_s);

    const auto term = [&textField](const QString &key, const QString &label) {
        textField(key, {.label = label,
                        .hint = u"z.B. 14, 30, 60"_s,
                        .suffixText = u"Tage"_s,
                        .filter = digitsOnly(),
                        .inputHints = Qt::ImhDigitsOnly})
            ->setValidators({termValidator()});
    };
    section(u"Zahlungskonditionen"_s);
    choice(u"paymentMethod"_s, enumChoices<PaymentMethod>(), u"Zahlungsart"_s);
    choice(u"billingCycle"_s, enumChoices<BillingCycle>(), u"Abrechnungszyklus"_s);
    term(u"paymentTermDays"_s, u"Zahlungsziel"_s);

    section(u"Vergütungskonditionen"_s);
    choice(u"remunerationMethod"_s, enumChoices<PaymentMethod>(), u"Vergütungsart"_s);
    term(u"remunerationTermDays"_s, u"Vergütungsziel"_s);

    section(u"Steuerinformationen"_s);
    textField(u"vatId"_s, {.label = u"USt-IdNr."_s, .hint = u"DE123456789"_s});
    textField(u"taxNumber"_s, {.label = u"Steuernummer"_s});
    // A decimal comma is what people type here; a text that is no number must not clear the
    // stored balance, so it is refused at the field.
    textField(u"openBalance"_s,
              {.label = u"Offene Posten"_s, .suffixText = u"€"_s, .inputHints = Qt::ImhFormattedNumbersOnly})
        ->setValidators({[](const QVariant &value) -> std::optional<QString> {
            const QString typed = value.toString().trimmed();
            if (!typed.isEmpty() && !parseDecimal(typed))
                return u"Ungültige Zahl"_s;
            return std::nullopt;
        }});

    section(u"Bankverbindung"_s);
    textField(u"accountHolder"_s, {.label = u"Kontoinhaber"_s});
    textField(u"iban"_s, {.label = u"IBAN"_s, .hint = u"DE89 3704 0044 0532 0130 00"_s});
    textField(u"bic"_s, {.label = u"BIC"_s});
    textField(u"bankName"_s, {.label = u"Bank"_s});

    section(u"SEPA-Mandat"_s);
    m_form->add(new SwitchFormField(u"sepaMandat"_s, u"SEPA-Mandat vorhanden"_s));
    textField(u"sepaMandatReference"_s, {.label = u"Mandatsreferenz"_s, .hint = u"z.B. Debitor-Nr."_s});
    m_form->add(new DateFormField(u"sepaMandatDate"_s, {.label = u"Unterschriftsdatum"_s}));
    textField(u"sepaMandatNotes"_s, {.label = u"Anmerkungen zum Mandat"_s, .multiLine = true, .lines = 3});

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &ClientFormPage::save);

    followSwitches(); // the company's name and the mandate's fields as the switches stand
    connect(m_form, &Form::changed, this, [this](const QString &key) {
        if (key == u"isCompany"_s || key == u"sepaMandat"_s)
            followSwitches();
    });
}

void ClientFormPage::followSwitches()
{
    const bool company = m_form->value(u"isCompany"_s).toBool();
    m_form->field(u"companyName"_s)->setVisible(company);
    m_form->field(u"name"_s)->setLabel(company ? u"Ansprechpartner"_s : u"Name"_s);
    const bool mandate = m_form->value(u"sepaMandat"_s).toBool();
    for (const QString &key : {u"sepaMandatReference"_s, u"sepaMandatDate"_s, u"sepaMandatNotes"_s})
        m_form->field(key)->setVisible(mandate);
}

ClientFormValues ClientFormPage::collectValues() const
{
    // Only fields shown during this visit are in the map: the others count as holding no value.
    const QVariantMap v = m_form->values();
    ClientFormValues values{
        .name = v.value(u"name"_s).toString().trimmed(),
        .companyName = trimmedOrNull(v, u"companyName"_s),
        .isCompany = v.value(u"isCompany"_s).toBool(),
        .phone = trimmedOrNull(v, u"phone"_s),
        .email = trimmedOrNull(v, u"email"_s),
        .fax = trimmedOrNull(v, u"fax"_s),
        .website = trimmedOrNull(v, u"website"_s),
        .versandart = choiceOrNull(v, u"versandart"_s),
        .priceGroup = choiceOrNull(v, u"priceGroup"_s),
        .paymentMethod = choiceOrNull(v, u"paymentMethod"_s),
        .billingCycle = choiceOrNull(v, u"billingCycle"_s),
        .paymentTermDays = integerOrNull(v, u"paymentTermDays"_s),
        .remunerationMethod = choiceOrNull(v, u"remunerationMethod"_s),
        .remunerationTermDays = integerOrNull(v, u"remunerationTermDays"_s),
        .vatId = trimmedOrNull(v, u"vatId"_s),
        .taxNumber = trimmedOrNull(v, u"taxNumber"_s),
        .openBalance = parseDecimal(v.value(u"openBalance"_s).toString().trimmed()),
        .iban = trimmedOrNull(v, u"iban"_s),
        .bic = trimmedOrNull(v, u"bic"_s),
        .bankName = trimmedOrNull(v, u"bankName"_s),
        .accountHolder = trimmedOrNull(v, u"accountHolder"_s),
        .sepaMandat = v.value(u"sepaMandat"_s).toBool(),
        .sepaMandatReference = trimmedOrNull(v, u"sepaMandatReference"_s),
        .sepaMandatDate = std::nullopt,
        .sepaMandatNotes = trimmedOrNull(v, u"sepaMandatNotes"_s),
    };
    putAddress(values, m_address.read());
    const QDate date = v.value(u"sepaMandatDate"_s).toDate();
    if (date.isValid()) {
        // A stored date left alone goes back as it was read (UTC, "Z"); a picked one is local midnight.
        std::optional<QDateTime> moment;
        if (m_client && m_client->sepaMandatDate && date == m_storedMandateDate)
            moment = *m_client->sepaMandatDate;
        else
            moment = QDateTime(date, QTime(0, 0), Qt::LocalTime);
        values.sepaMandatDate = record_write::orNull(moment).toString();
    }
    return values;
}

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

void ClientFormPage::render()
{
    showSaveOutcome<ClientFormLoading, ClientFormSuccess, ClientFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Kunde gespeichert"_s);
}
