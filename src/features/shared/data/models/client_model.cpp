/*
 * Reads client records and builds the JSON bodies that save them. Form saves and toJson() both end
 * in clientFormBody(), so the shared keys and their null handling are defined once. Enumerations
 * and the mandate date are typed in the model but are text in ClientFormValues, which is why
 * toJson() converts them on the way. The remaining functions derive display and presence answers
 * from the loaded fields.
 */
#include "features/shared/data/models/client_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using namespace record_read;
using record_write::orNull;

namespace
{

// Keeps absence as absence, so that an unset enumeration ends up as null in the body and not as
// some wire string.
template <class E> std::optional<QString> wireOf(const std::optional<E> &value)
{
    return value ? std::optional<QString>(wireString(*value)) : std::nullopt;
}

} // namespace

ClientModel ClientModel::fromRecord(const pb::RecordModel &r)
{
    ClientModel c;
    // Assigns only the Address part of the model; the client's own fields follow one by one.
    static_cast<Address &>(c) = Address::fromRecord(r);
    c.id = r.getString(u"id"_s);
    c.name = r.getString(u"name"_s);
    c.companyName = r.getString(u"company_name"_s);
    c.isCompany = r.getBool(u"is_company"_s);
    c.phone = r.getString(u"phone"_s);
    c.email = r.getString(u"email"_s);
    c.fax = optionalText(r, u"fax"_s);
    c.website = optionalText(r, u"website"_s);
    c.lexwareContactId = optionalText(r, u"lexware_contact_id"_s);
    c.invoiceNinjaClientId = optionalText(r, u"invoice_ninja_client_id"_s);
    c.zaehler = positiveCount(r, u"zaehler"_s);
    c.debitorNr = positiveCount(r, u"debitor_nr"_s);
    c.erzeugernummer = optionalText(r, u"erzeugernummer"_s);
    c.versandart = enumeration<Versandart>(r, u"versandart"_s);
    c.priceGroup = enumeration<PriceGroup>(r, u"price_group"_s);
    c.paymentMethod = enumeration<PaymentMethod>(r, u"payment_method"_s);
    c.billingCycle = enumeration<BillingCycle>(r, u"billing_cycle"_s);
    c.paymentTermDays = positiveCount(r, u"payment_term_days"_s);
    // Shares its enumeration with payment_method but is a separate key, so the two can differ for
    // one client.
    c.remunerationMethod = enumeration<PaymentMethod>(r, u"remuneration_method"_s);
    c.remunerationTermDays = positiveCount(r, u"remuneration_term_days"_s);
    c.vatId = optionalText(r, u"vat_id"_s);
    c.taxNumber = optionalText(r, u"tax_number"_s);
    c.openBalance = amount(r, u"open_balance"_s);
    c.iban = optionalText(r, u"iban"_s);
    c.bic = optionalText(r, u"bic"_s);
    c.bankName = optionalText(r, u"bank_name"_s);
    c.accountHolder = optionalText(r, u"account_holder"_s);
    c.sepaMandat = r.getBool(u"sepa_mandat"_s);
    c.sepaMandatReference = optionalText(r, u"sepa_mandat_reference"_s);
    c.sepaMandatDate = date(r, u"sepa_mandat_date"_s);
    c.sepaMandatNotes = optionalText(r, u"sepa_mandat_notes"_s);
    c.created = safeParseDate(r.getString(u"created"_s));
    c.updated = safeParseDate(r.getString(u"updated"_s));
    return c;
}

QJsonObject ClientModel::toJson() const
{
    // orNull() gives the date its written form here, because ClientFormValues takes text. A null
    // result is turned into an absent value below, which clientFormBody() writes as null again.
    const QJsonValue mandateDate = orNull(sepaMandatDate);
    // Designated initializers must follow the declaration order of ClientFormValues. A field left
    // out here compiles and silently takes its default, so a new form field needs a line here as
    // well. The plain texts companyName, phone and email arrive as present values even when empty.
    QJsonObject json = clientFormBody(ClientFormValues{
        .name = name,
        .companyName = companyName,
        .isCompany = isCompany,
        .street = street,
        .postalCode = postalCode,
        .city = city,
        .ortsteil = ortsteil,
        .latitude = latitude,
        .longitude = longitude,
        .phone = phone,
        .email = email,
        .houseNumber = houseNumber,
        .fax = fax,
        .website = website,
        .country = country,
        .bundesland = bundesland,
        .regierungsbezirk = regierungsbezirk,
        .kreis = kreis,
        .versandart = wireOf(versandart),
        .priceGroup = wireOf(priceGroup),
        .paymentMethod = wireOf(paymentMethod),
        .billingCycle = wireOf(billingCycle),
        .paymentTermDays = paymentTermDays,
        .remunerationMethod = wireOf(remunerationMethod),
        .remunerationTermDays = remunerationTermDays,
        .vatId = vatId,
        .taxNumber = taxNumber,
        .openBalance = openBalance,
        .iban = iban,
        .bic = bic,
        .bankName = bankName,
        .accountHolder = accountHolder,
        .sepaMandat = sepaMandat,
        .sepaMandatReference = sepaMandatReference,
        .sepaMandatDate =
            mandateDate.isNull() ? std::nullopt : std::optional<QString>(mandateDate.toString()),
        .sepaMandatNotes = sepaMandatNotes,
    });
    // clientFormBody() sets none of these five keys, so nothing is overwritten; the result has 36
    // + 5 = 41 keys.
    json.insert(u"lexware_contact_id"_s, orNull(lexwareContactId));
    json.insert(u"invoice_ninja_client_id"_s, orNull(invoiceNinjaClientId));
    json.insert(u"zaehler"_s, orNull(zaehler));
    json.insert(u"debitor_nr"_s, orNull(debitorNr));
    json.insert(u"erzeugernummer"_s, orNull(erzeugernummer));
    return json;
}

QJsonObject clientFormBody(const ClientFormValues &v)
{
    QJsonObject body;
    // Brings eleven of the 36 keys. addressOf() picks the fields by name, so renaming one in
    // ClientFormValues breaks the build here.
    addressOf(v).writeTo(body);
    body.insert(u"name"_s, v.name);
    body.insert(u"company_name"_s, orNull(v.companyName));
    body.insert(u"is_company"_s, v.isCompany);
    body.insert(u"phone"_s, orNull(v.phone));
    body.insert(u"email"_s, orNull(v.email));
    body.insert(u"fax"_s, orNull(v.fax));
    body.insert(u"website"_s, orNull(v.website));
    // The wire strings go out as given; no check against the enumerations happens here.
    body.insert(u"versandart"_s, orNull(v.versandart));
    body.insert(u"price_group"_s, orNull(v.priceGroup));
    body.insert(u"payment_method"_s, orNull(v.paymentMethod));
    body.insert(u"billing_cycle"_s, orNull(v.billingCycle));
    body.insert(u"payment_term_days"_s, orNull(v.paymentTermDays));
    body.insert(u"remuneration_method"_s, orNull(v.remunerationMethod));
    body.insert(u"remuneration_term_days"_s, orNull(v.remunerationTermDays));
    body.insert(u"vat_id"_s, orNull(v.vatId));
    body.insert(u"tax_number"_s, orNull(v.taxNumber));
    body.insert(u"open_balance"_s, orNull(v.openBalance));
    body.insert(u"iban"_s, orNull(v.iban));
    body.insert(u"bic"_s, orNull(v.bic));
    body.insert(u"bank_name"_s, orNull(v.bankName));
    body.insert(u"account_holder"_s, orNull(v.accountHolder));
    // Not optional, so a caller that never sets it sends false, where an unset reference or date
    // sends null.
    body.insert(u"sepa_mandat"_s, v.sepaMandat);
    body.insert(u"sepa_mandat_reference"_s, orNull(v.sepaMandatReference));
    body.insert(u"sepa_mandat_date"_s, orNull(v.sepaMandatDate));
    body.insert(u"sepa_mandat_notes"_s, orNull(v.sepaMandatNotes));
    // Since no key is skipped, a caller that fills only the first eleven values still sends null
    // for iban or vat_id. A caller that wants to keep stored values has to pass them in.
    return body;
}

// Both conditions count: a private person with a company name on record still shows the name, and
// so does a company whose company name is empty.
QString ClientModel::displayName() const
{
    return isCompany && !companyName.isEmpty() ? companyName : name;
}

namespace
{
// Treats a present but empty text like an absent one.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
} // namespace

// One filled field is enough. The mandate fields do not count, so a client with only a mandate
// reference has no bank details.
bool ClientModel::hasBankDetails() const
{
    return filled(iban) || filled(bic) || filled(bankName) || filled(accountHolder);
}

bool ClientModel::hasTaxInfo() const
{
    // The balance counts by presence, not by amount: a present 0 gives true.
    return filled(vatId) || filled(taxNumber) || openBalance.has_value();
}
