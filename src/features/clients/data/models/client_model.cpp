/*
 * Maps a clients record to the struct and back to a JSON body, and derives the texts and flags
 * that are shown from it. fromRecord and toJson must agree on the key names, so a new field needs
 * an entry in both as well as in the struct. Fields that may be absent are std::optional and
 * travel through the record_read helpers one way and orNull the other. Nothing is validated or
 * trimmed on the way.
 */
#include "features/clients/data/models/client_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using namespace record_read;
using record_write::orNull;

ClientModel ClientModel::fromRecord(const pb::RecordModel &r)
{
    ClientModel c;
    c.id = r.getString(u"id"_s);
    c.name = r.getString(u"name"_s);
    c.companyName = r.getString(u"company_name"_s);
    c.isCompany = r.getBool(u"is_company"_s);
    c.street = r.getString(u"street"_s);
    // The choice of reader decides whether absence survives: the optional helpers can leave the
    // field without a value, while plain getString, getBool and getDouble give an empty text,
    // false or 0.
    c.houseNumber = optionalText(r, u"house_number"_s);
    c.postalCode = r.getString(u"postal_code"_s);
    c.city = r.getString(u"city"_s);
    c.ortsteil = r.getString(u"ortsteil"_s);
    c.latitude = r.getDouble(u"latitude"_s);
    c.longitude = r.getDouble(u"longitude"_s);
    c.phone = r.getString(u"phone"_s);
    c.email = r.getString(u"email"_s);
    c.fax = optionalText(r, u"fax"_s);
    c.website = optionalText(r, u"website"_s);
    c.lexwareContactId = optionalText(r, u"lexware_contact_id"_s);
    c.invoiceNinjaClientId = optionalText(r, u"invoice_ninja_client_id"_s);
    c.country = optionalText(r, u"country"_s);
    c.bundesland = optionalText(r, u"bundesland"_s);
    c.regierungsbezirk = optionalText(r, u"regierungsbezirk"_s);
    c.kreis = optionalText(r, u"kreis"_s);
    c.zaehler = positiveCount(r, u"zaehler"_s);
    c.debitorNr = positiveCount(r, u"debitor_nr"_s);
    c.erzeugernummer = optionalText(r, u"erzeugernummer"_s);
    c.versandart = enumeration<Versandart>(r, u"versandart"_s);
    c.priceGroup = enumeration<PriceGroup>(r, u"price_group"_s);
    c.paymentMethod = enumeration<PaymentMethod>(r, u"payment_method"_s);
    c.billingCycle = enumeration<BillingCycle>(r, u"billing_cycle"_s);
    c.paymentTermDays = positiveCount(r, u"payment_term_days"_s);
    // Uses the same enumeration as payment_method, so both keys understand the same wire strings.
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
    // These two are read but not written back; toJson leaves them out, as it does the id.
    c.created = safeParseDate(r.getString(u"created"_s));
    c.updated = safeParseDate(r.getString(u"updated"_s));
    return c;
}

// Absent values stay in the body as null instead of being dropped, so clearing a field in a form
// is part of what is sent. Plain fields are written as they are, including an empty text or 0.
QJsonObject ClientModel::toJson() const
{
    return QJsonObject{
        {u"name"_s, name},
        {u"company_name"_s, companyName},
        {u"is_company"_s, isCompany},
        {u"street"_s, street},
        {u"house_number"_s, orNull(houseNumber)},
        {u"postal_code"_s, postalCode},
        {u"city"_s, city},
        {u"ortsteil"_s, ortsteil},
        {u"latitude"_s, latitude},
        {u"longitude"_s, longitude},
        {u"phone"_s, phone},
        {u"email"_s, email},
        {u"fax"_s, orNull(fax)},
        {u"website"_s, orNull(website)},
        {u"lexware_contact_id"_s, orNull(lexwareContactId)},
        {u"invoice_ninja_client_id"_s, orNull(invoiceNinjaClientId)},
        {u"country"_s, orNull(country)},
        {u"bundesland"_s, orNull(bundesland)},
        {u"regierungsbezirk"_s, orNull(regierungsbezirk)},
        {u"kreis"_s, orNull(kreis)},
        {u"zaehler"_s, orNull(zaehler)},
        {u"debitor_nr"_s, orNull(debitorNr)},
        {u"erzeugernummer"_s, orNull(erzeugernummer)},
        {u"versandart"_s, orNull(versandart)},
        {u"price_group"_s, orNull(priceGroup)},
        {u"payment_method"_s, orNull(paymentMethod)},
        {u"billing_cycle"_s, orNull(billingCycle)},
        {u"payment_term_days"_s, orNull(paymentTermDays)},
        {u"remuneration_method"_s, orNull(remunerationMethod)},
        {u"remuneration_term_days"_s, orNull(remunerationTermDays)},
        {u"vat_id"_s, orNull(vatId)},
        {u"tax_number"_s, orNull(taxNumber)},
        {u"open_balance"_s, orNull(openBalance)},
        {u"iban"_s, orNull(iban)},
        {u"bic"_s, orNull(bic)},
        {u"bank_name"_s, orNull(bankName)},
        {u"account_holder"_s, orNull(accountHolder)},
        {u"sepa_mandat"_s, sepaMandat},
        {u"sepa_mandat_reference"_s, orNull(sepaMandatReference)},
        {u"sepa_mandat_date"_s, orNull(sepaMandatDate)},
        {u"sepa_mandat_notes"_s, orNull(sepaMandatNotes)},
    };
}

QString ClientModel::displayName() const
{
    // Both conditions count. A company with an empty company name shows its name, and a private
    // person with a company name filled in still shows the name.
    return isCompany && !companyName.isEmpty() ? companyName : name;
}

QString ClientModel::fullAddress() const
{
    return joinFullAddress(street, houseNumber, postalCode, ortsteil, city);
}

namespace {
// A value that is present but empty counts as not filled, the same as an absent one.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
} // namespace

// One filled field is enough. The SEPA mandate fields do not count.
bool ClientModel::hasBankDetails() const
{
    return filled(iban) || filled(bic) || filled(bankName) || filled(accountHolder);
}

bool ClientModel::hasTaxInfo() const
{
    // The balance counts by being present, whatever its amount, so a stored 0.0 alone makes this
    // true.
    return filled(vatId) || filled(taxNumber) || openBalance.has_value();
}

// Joins "Hauptstr.", "5", "12345", "Nord" and "Bonn" to "Hauptstr. 5, 12345 Nord Bonn". Without
// house number and part of town it becomes "Hauptstr., 12345 Bonn".
QString joinFullAddress(const QString &street, const std::optional<QString> &houseNumber,
                        const QString &postalCode, const QString &ortsteil, const QString &city)
{
    QString text = street;
    if (houseNumber && !houseNumber->isEmpty())
        text += u' ' + *houseNumber;
    // The comma and the space after the postal code are added unconditionally. With all parts
    // empty the result is therefore a comma and two spaces, not an empty text, so callers cannot
    // test it for emptiness to find a missing address.
    text += u", "_s + postalCode + u' ';
    if (!ortsteil.isEmpty())
        text += ortsteil + u' ';
    return text + city;
}
