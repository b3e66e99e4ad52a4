/*
 * Checks how a client record is read, shown and written back. Reading turns loosely typed JSON
 * into numbers, enumerations, flags and dates, and decides which values count as absent. The
 * display name and the address are put together from these fields. Writing gives the record form
 * with wire strings and nulls, and the last test sends a filled client through both directions to
 * show that nothing is lost.
 */
#include "features/shared/data/models/client_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// JSON that does not parse becomes an empty object, so a slip in a test's text looks like a record
// without values.
ClientModel clientFrom(const QByteArray &json)
{
    return ClientModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}
} // namespace

TEST(ClientModel, CountsKeepOnlyPositiveNumbersCutTowardsZero)
{
    // The values are pasted into the JSON as they stand, so a text needs its own escaped quotes:
    // "21" in quotes is a string and still reads as 21. Zero and negative numbers count as not
    // given.
    const struct {
        const char *value;
        std::optional<int> days;
    } cases[] = {
        {"14.9", 14},
        {"30", 30},
        {"\"21\"", 21},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"null", std::nullopt},
        {"\"zehn\"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clientFrom(QByteArray(R"({"payment_term_days":)") + c.value + "}").paymentTermDays, c.days)
            << c.value;
}

TEST(ClientModel, AmountsAndEnumerationsReadAsStored)
{
    // Unlike the day counts, an amount may be negative; only zero reads as absent.
    EXPECT_EQ(clientFrom(R"({"open_balance":-25.5})").openBalance, -25.5);
    const auto zero = clientFrom(R"({"open_balance":0})");
    EXPECT_FALSE(zero.openBalance.has_value());
    // A balance of 0 is absent and so does not count as tax information; a tax number alone is
    // enough.
    EXPECT_FALSE(zero.hasTaxInfo());
    EXPECT_TRUE(clientFrom(R"({"open_balance":0,"tax_number":"123/456"})").hasTaxInfo());

    const auto c = clientFrom(R"({"versandart":"fax","payment_method":"vorkasse",
        "remuneration_method":"auf_rechnung","price_group":"privat","billing_cycle":""})");
    // Unknown words fall back to a fixed choice, "fax" to post and "vorkasse" to abschlag, whereas
    // an empty text means no choice at all.
    EXPECT_EQ(c.versandart, Versandart::post);
    EXPECT_EQ(c.paymentMethod, PaymentMethod::abschlag);
    EXPECT_EQ(c.remunerationMethod, PaymentMethod::aufRechnung);
    EXPECT_EQ(c.priceGroup, PriceGroup::privat);
    EXPECT_FALSE(c.billingCycle.has_value());
    EXPECT_FALSE(clientFrom(R"({"versandart":""})").versandart.has_value());
    EXPECT_EQ(clientFrom(R"({"versandart":"e_post"})").versandart, Versandart::ePost);
}

TEST(ClientModel, FlagsTextsAndMandateDate)
{
    // A missing flag is false, and the texts "0" and "FALSE" are false as well, whatever their
    // case; a true or the number 1 sets it.
    const struct {
        const char *json;
        bool isCompany;
    } flags[] = {{"{}", false},
                 {R"({"is_company":"0"})", false},
                 {R"({"is_company":"FALSE"})", false},
                 {R"({"is_company":true})", true},
                 {R"({"is_company":1})", true}};
    for (const auto &f : flags)
        EXPECT_EQ(clientFrom(f.json).isCompany, f.isCompany) << f.json;

    const auto c = clientFrom(
        R"({"fax":"","phone":"","house_number":"","sepa_mandat_date":"2024-03-01 00:00:00.000Z"})");
    // Empty texts are not treated alike: fax and house number become absent, while phone stays an
    // empty text.
    EXPECT_FALSE(c.fax.has_value());
    EXPECT_EQ(c.phone, QString());
    EXPECT_FALSE(c.houseNumber.has_value());
    // The stored form has a blank between date and time and a Z for UTC. A date written as
    // 01.03.2024 is not read and leaves the field absent.
    EXPECT_EQ(c.sepaMandatDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(clientFrom(R"({"sepa_mandat_date":"01.03.2024"})").sepaMandatDate.has_value());
}

TEST(ClientModel, DisplayNameAndFullAddress)
{
    EXPECT_EQ(clientFrom(R"({"name":"Max","company_name":"Bau GmbH","is_company":true})").displayName(),
              u"Bau GmbH"_s);
    // The company name is used only if the client is a company and the name is not empty;
    // otherwise the person's name stands.
    EXPECT_EQ(clientFrom(R"({"name":"Max","company_name":"","is_company":true})").displayName(), u"Max"_s);
    EXPECT_EQ(clientFrom(R"({"name":"Max","company_name":"Bau GmbH","is_company":false})").displayName(),
              u"Max"_s);

    // The address has two groups, street with number and postal code with district and city,
    // joined by a comma only if both hold something. Without a street, number 5 and Leipzig give
    // "5, Leipzig". A street of blanks counts as empty.
    const struct {
        const char *json;
        const char16_t *address;
    } cases[] = {
        {R"({"street":"Hauptstr.","house_number":"5","postal_code":"04109","city":"Leipzig"})",
         u"Hauptstr. 5, 04109 Leipzig"},
        {R"({"street":"Hauptstr.","postal_code":"04109","city":"Leipzig","ortsteil":"Gohlis"})",
         u"Hauptstr., 04109 Gohlis Leipzig"},
        // an empty part is left out with its separator
        {R"({"postal_code":"04109","city":"Leipzig"})", u"04109 Leipzig"},
        {R"({"street":"","house_number":"5","city":"Leipzig"})", u"5, Leipzig"},
        {R"({"street":"Hauptstr.","house_number":"5"})", u"Hauptstr. 5"},
        {R"({"street":"  ","postal_code":"","city":"Leipzig","ortsteil":"Gohlis"})", u"Gohlis Leipzig"},
        {R"({})", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clientFrom(c.json).fullAddress(), QString::fromUtf16(c.address)) << c.json;
}

TEST(ClientModel, RecordFormHasFortyOneKeysWithWireStringsAndNulls)
{
    const auto c =
        clientFrom(R"({"id":"c1","name":"Max","versandart":"e_post","payment_method":"auf_rechnung",
        "price_group":"gewerblich","payment_term_days":14,"sepa_mandat_date":"2024-03-01 00:00:00.000Z",
        "created":"2024-01-01 10:00:00.000Z","updated":"2024-01-01 10:00:00.000Z"})");
    const QJsonObject json = c.toJson();
    // The record above gives only a few values, so most of the 41 keys carry null. The id and the
    // creation stamp are not among them.
    EXPECT_EQ(json.size(), 41);
    EXPECT_FALSE(json.contains(u"id"_s));
    EXPECT_FALSE(json.contains(u"created"_s));
    EXPECT_EQ(json.value(u"versandart"_s), u"e_post"_s);
    EXPECT_EQ(json.value(u"payment_method"_s), u"auf_rechnung"_s);
    EXPECT_EQ(json.value(u"price_group"_s), u"gewerblich"_s);
    EXPECT_EQ(json.value(u"payment_term_days"_s), 14);
    EXPECT_TRUE(json.value(u"fax"_s).isNull());
    EXPECT_TRUE(json.value(u"open_balance"_s).isNull());
    // Read with a blank between date and time, written with a T.
    EXPECT_EQ(json.value(u"sepa_mandat_date"_s), u"2024-03-01T00:00:00.000Z"_s);
}

// What toJson writes reads back as the same client: no key of the address or the form is lost
// or renamed on the way out.
TEST(ClientModel, RecordFormReadsBackAsTheSameClient)
{
    // Fills 41 keys, as many as toJson writes, each with a value that does not read as absent; an
    // empty one could get lost unnoticed. The id is left out because toJson does not write it and
    // the comparison would then fail.
    const auto c = clientFrom(R"({"name":"Max","company_name":"Bau GmbH","is_company":true,"street":"Ring",
        "house_number":"3b","postal_code":"04109","city":"Leipzig","ortsteil":"Mitte","latitude":51.3,
        "longitude":12.37,"country":"Deutschland","bundesland":"Sachsen","regierungsbezirk":"Leipzig",
        "kreis":"Leipzig, Stadt","phone":"0341","email":"a@b.de","fax":"0342","website":"bau.de",
        "lexware_contact_id":"lx","invoice_ninja_client_id":"in","zaehler":4,"debitor_nr":10010,
        "erzeugernummer":"E1","versandart":"e_post","price_group":"gewerblich","payment_method":"auf_rechnung",
        "billing_cycle":"monatlich","payment_term_days":14,"remuneration_method":"auf_rechnung",
        "remuneration_term_days":7,"vat_id":"DE1","tax_number":"231","open_balance":-12.5,"iban":"DE02",
        "bic":"BIC","bank_name":"Bank","account_holder":"Max","sepa_mandat":true,
        "sepa_mandat_reference":"M-1","sepa_mandat_date":"2024-03-01 00:00:00.000Z","sepa_mandat_notes":"n"})");
    auto again = ClientModel::fromRecord(pb::RecordModel(c.toJson()));
    again.created = c.created; // stamps are the server's, never written
    again.updated = c.updated;
    EXPECT_EQ(again, c);
    // Checked against a literal text, since a key misread in the same way both times would still
    // compare equal above.
    EXPECT_EQ(again.fullAddress(), u"Ring 3b, 04109 Mitte Leipzig"_s);
}
