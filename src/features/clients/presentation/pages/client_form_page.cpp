#include "features/clients/presentation/pages/client_form_page.h"

#include "core/map/location_picker_dialog.h"
#include "core/map/location_picker_field.h"
#include "core/map/map_settings.h"
#include "core/pocketbase/record_fields.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/validators.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString kPickLocation = u"Bitte wählen Sie einen Standort aus"_s;

template <class E> QList<DropdownItem> choices()
{
    QList<DropdownItem> items;
    for (E value : enumValues<E>())
        items.append({wireString(value), displayName(value)});
    return items;
}

template <class E> QVariant wireOrNull(const std::optional<E> &value)
{
    return value ? QVariant(wireString(*value)) : QVariant();
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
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

// A row of fields on one line; `fixed` gives a field a fixed width (0: it stretches).
QWidget *line(const QList<QPair<QWidget *, int>> &fields)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (const auto &[field, fixed] : fields) {
        if (fixed > 0) {
            field->setFixedWidth(fixed);
            layout->addWidget(field, 0, Qt::AlignTop);
        } else {
            layout->addWidget(field, 1, Qt::AlignTop);
        }
    }
    return row;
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
    const auto formatBalance = [](const std::optional<double> &value) {
        return value ? formatShortest(*value) : QString();
    };
    const auto formatCount = [](const std::optional<int> &value) {
        return value ? QString::number(*value) : QString();
    };
    QVariantMap initial{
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
        {u"paymentTermDays"_s, formatCount(c.paymentTermDays)},
        {u"remunerationMethod"_s, wireOrNull(c.remunerationMethod)},
        {u"remunerationTermDays"_s, formatCount(c.remunerationTermDays)},
        {u"vatId"_s, text(c.vatId)},
        {u"taxNumber"_s, text(c.taxNumber)},
        {u"openBalance"_s, formatBalance(c.openBalance)},
        {u"accountHolder"_s, text(c.accountHolder)},
        {u"iban"_s, text(c.iban)},
        {u"bic"_s, text(c.bic)},
        {u"bankName"_s, text(c.bankName)},
        {u"sepaMandat"_s, c.sepaMandat},
        {u"sepaMandatReference"_s, text(c.sepaMandatReference)},
        {u"sepaMandatDate"_s, m_storedMandateDate.isValid() ? QVariant(m_storedMandateDate) : QVariant()},
        {u"sepaMandatNotes"_s, text(c.sepaMandatNotes)},
    };
    m_form = new Form(initial);
    QVBoxLayout *column = m_form->column();
    column->setContentsMargins(16, 16, 16, 16);

    const auto textField = [](const QString &key, TextFieldOptions options) {
        return new TextFormField(key, options);
    };
    const auto place = [column](QWidget *widget) { column->addWidget(widget); };

    auto *isCompany = new SwitchFormField(u"isCompany"_s, u"Firmenkunde"_s,
                                          [](bool on) { return on ? u"Firmenkunde"_s : u"Privatkunde"_s; });
    place(isCompany);
    auto *companyName = textField(u"companyName"_s, {.label = u"Firmenname"_s});
    companyName->setValidators({[](const QVariant &value) -> std::optional<QString> {
        // Shown only for a company; a name of blanks passes here and is sent as null.
        if (value.toString().isEmpty())
            return u"Pflichtfeld"_s;
        return std::nullopt;
    }});
    place(companyName);
    companyName->setVisible(c.isCompany); // placed first: a parentless widget would open a window
    auto *name = textField(u"name"_s, {.label = c.isCompany ? u"Ansprechpartner"_s : u"Name"_s});
    name->setValidators({requiredValidator()});
    place(name);

    place(heading(u"Adresse"_s));
    auto *street = textField(u"street"_s, {.label = u"Straße"_s});
    street->setValidators({requiredValidator()});
    auto *houseNumber = textField(u"houseNumber"_s, {.label = u"Hausnummer"_s});
    place(line({{street, 0}, {houseNumber, 100}}));
    auto *postalCode = textField(u"postalCode"_s, {.label = u"PLZ"_s, .inputHints = Qt::ImhDigitsOnly});
    postalCode->setValidators({requiredValidator()});
    auto *city = textField(u"city"_s, {.label = u"Stadt"_s});
    city->setValidators({requiredValidator()});
    place(line({{postalCode, 120}, {city, 0}}));
    auto *ortsteil = textField(u"ortsteil"_s, {.label = u"Ortsteil"_s});
    place(ortsteil);

    place(heading(u"Geografie"_s, HeadingWeight::Plain, u"titleSmall"_s));
    auto *country = textField(u"country"_s, {.label = u"Land"_s});
    place(country);
    auto *bundesland = textField(u"bundesland"_s, {.label = u"Bundesland"_s});
    auto *regierungsbezirk = textField(u"regierungsbezirk"_s, {.label = u"Regierungsbezirk"_s});
    place(line({{bundesland, 0}, {regierungsbezirk, 0}}));
    auto *kreis = textField(u"kreis"_s, {.label = u"Kreis"_s});
    place(kreis);

    m_location = new LocationPickerField(MapSettings::fromBuild());
    if (m_client)
        m_location->setValue(GeoPoint{c.latitude, c.longitude}); // also 0 and 0
    m_location->setValidator(
        [](const LocationPickerField::Value &value) { return value ? QString() : kPickLocation; });
    place(m_location);

    place(heading(u"Kontakt"_s));
    auto *phone = textField(u"phone"_s, {.label = u"Telefon"_s, .inputHints = Qt::ImhDialableCharactersOnly});
    place(phone);
    auto *fax = textField(u"fax"_s, {.label = u"Fax"_s, .inputHints = Qt::ImhDialableCharactersOnly});
    place(fax);
    auto *email =
        textField(u"email"_s, {.label = u"E-Mail-Adresse"_s, .inputHints = Qt::ImhEmailCharactersOnly});
    email->setValidators({[](const QVariant &value) -> std::optional<QString> {
        const QString typed = value.toString();
        if (typed.trimmed().isEmpty())
            return std::nullopt; // optional
        return emailCheck(typed);
    }});
    place(email);
    auto *website = textField(u"website"_s, {.label = u"Webseite"_s, .inputHints = Qt::ImhUrlCharactersOnly});
    place(website);

    const auto choice = [](const QString &key, QList<DropdownItem> items, const QString &label) {
        return new DropdownFormField(key, std::move(items), {.label = label, .clearable = true});
    };
    place(heading(u"Versandart & Preisgruppe"_s));
    auto *versandart = choice(u"versandart"_s, choices<Versandart>(), u"Versandart"_s);
    place(versandart);
    auto *priceGroup = choice(u"priceGroup"_s, choices<PriceGroup>(), u"Preisgruppe"_s);
    place(priceGroup);

    const TextFieldOptions termOptions{.hint = u"z.B. 14, 30, 60"_s,
                                       .suffixText = u"Tage"_s,
                                       .filter = digitsOnly(),
                                       .inputHints = Qt::ImhDigitsOnly};
    place(heading(u"Zahlungskonditionen"_s));
    auto *paymentMethod = choice(u"paymentMethod"_s, choices<PaymentMethod>(), u"Zahlungsart"_s);
    place(paymentMethod);
    auto *billingCycle = choice(u"billingCycle"_s, choices<BillingCycle>(), u"Abrechnungszyklus"_s);
    place(billingCycle);
    TextFieldOptions paymentTerm = termOptions;
    paymentTerm.label = u"Zahlungsziel"_s;
    auto *paymentTermDays = textField(u"paymentTermDays"_s, paymentTerm);
    paymentTermDays->setValidators({termValidator()});
    place(paymentTermDays);

    place(heading(u"Vergütungskonditionen"_s));
    auto *remunerationMethod = choice(u"remunerationMethod"_s, choices<PaymentMethod>(), u"Vergütungsart"_s);
    place(remunerationMethod);
    TextFieldOptions remunerationTerm = termOptions;
    remunerationTerm.label = u"Vergütungsziel"_s;
    auto *remunerationTermDays = textField(u"remunerationTermDays"_s, remunerationTerm);
    remunerationTermDays->setValidators({termValidator()});
    place(remunerationTermDays);

    place(heading(u"Steuerinformationen"_s));
    auto *vatId = textField(u"vatId"_s, {.label = u"USt-IdNr."_s, .hint = u"DE123456789"_s});
    place(vatId);
    auto *taxNumber = textField(u"taxNumber"_s, {.label = u"Steuernummer"_s});
    place(taxNumber);
    // A decimal comma is what people type here; a text that is no number must not clear the
    // stored balance, so it is refused at the field.
    auto *openBalance = textField(
        u"openBalance"_s,
        {.label = u"Offene Posten"_s, .suffixText = u"€"_s, .inputHints = Qt::ImhFormattedNumbersOnly});
    openBalance->setValidators({[](const QVariant &value) -> std::optional<QString> {
        const QString typed = value.toString().trimmed();
        if (!typed.isEmpty() && !parseDecimal(typed))
            return u"Ungültige Zahl"_s;
        return std::nullopt;
    }});
    place(openBalance);

    place(heading(u"Bankverbindung"_s));
    auto *accountHolder = textField(u"accountHolder"_s, {.label = u"Kontoinhaber"_s});
    place(accountHolder);
    auto *iban = textField(u"iban"_s, {.label = u"IBAN"_s, .hint = u"DE89 3704 0044 0532 0130 00"_s});
    place(iban);
    auto *bic = textField(u"bic"_s, {.label = u"BIC"_s});
    place(bic);
    auto *bankName = textField(u"bankName"_s, {.label = u"Bank"_s});
    place(bankName);

    place(heading(u"SEPA-Mandat"_s));
    auto *sepaMandat = new SwitchFormField(u"sepaMandat"_s, u"SEPA-Mandat vorhanden"_s);
    place(sepaMandat);
    auto *reference =
        textField(u"sepaMandatReference"_s, {.label = u"Mandatsreferenz"_s, .hint = u"z.B. Debitor-Nr."_s});
    auto *mandateDate = new DateFormField(u"sepaMandatDate"_s, {.label = u"Unterschriftsdatum"_s});
    auto *notes = textField(u"sepaMandatNotes"_s,
                            {.label = u"Anmerkungen zum Mandat"_s, .multiLine = true, .lines = 3});
    for (QWidget *field : {static_cast<QWidget *>(reference), static_cast<QWidget *>(mandateDate),
                           static_cast<QWidget *>(notes)}) {
        place(field);
        field->setVisible(c.sepaMandat);
    }

    m_save = new BusyButton(u"Speichern"_s);
    m_save->setProperty("variant", u"filled"_s);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch();
    connect(m_save, &QPushButton::clicked, this, &ClientFormPage::save);

    for (FormField *field : std::initializer_list<FormField *>{isCompany,
                                                               companyName,
                                                               name,
                                                               street,
                                                               houseNumber,
                                                               postalCode,
                                                               city,
                                                               ortsteil,
                                                               country,
                                                               bundesland,
                                                               regierungsbezirk,
                                                               kreis,
                                                               phone,
                                                               fax,
                                                               email,
                                                               website,
                                                               versandart,
                                                               priceGroup,
                                                               paymentMethod,
                                                               billingCycle,
                                                               paymentTermDays,
                                                               remunerationMethod,
                                                               remunerationTermDays,
                                                               vatId,
                                                               taxNumber,
                                                               openBalance,
                                                               accountHolder,
                                                               iban,
                                                               bic,
                                                               bankName,
                                                               sepaMandat,
                                                               reference,
                                                               mandateDate,
                                                               notes})
        m_form->add(field);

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
    const auto position = m_location->value().value_or(GeoPoint{});
    ClientFormValues values{
        .name = v.value(u"name"_s).toString().trimmed(),
        .companyName = trimmedOrNull(v, u"companyName"_s),
        .isCompany = v.value(u"isCompany"_s).toBool(),
        .street = v.value(u"street"_s).toString().trimmed(),
        .postalCode = v.value(u"postalCode"_s).toString().trimmed(),
        .city = v.value(u"city"_s).toString().trimmed(),
        .ortsteil = v.value(u"ortsteil"_s).toString().trimmed(),
        .latitude = position.latitude,
        .longitude = position.longitude,
        .phone = trimmedOrNull(v, u"phone"_s),
        .email = trimmedOrNull(v, u"email"_s),
        .houseNumber = trimmedOrNull(v, u"houseNumber"_s),
        .fax = trimmedOrNull(v, u"fax"_s),
        .website = trimmedOrNull(v, u"website"_s),
        .country = trimmedOrNull(v, u"country"_s),
        .bundesland = trimmedOrNull(v, u"bundesland"_s),
        .regierungsbezirk = trimmedOrNull(v, u"regierungsbezirk"_s),
        .kreis = trimmedOrNull(v, u"kreis"_s),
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
    const bool fieldsValid = m_form->validate();
    const bool located = m_location->validate();
    if (!fieldsValid)
        return;
    if (!located) {
        Notices::show(this, kPickLocation);
        return;
    }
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
