/*
 * Checks the JSON body built from the client form's values: each value lands under its record key
 * just as given, and values not given are sent as null.
 */
#include "features/clients/presentation/cubits/client_form_cubit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What a caller passes goes out as passed: nothing trimmed, nothing converted.
TEST(ClientFormBody, ValuesGoOutUntouchedUnderTheirRecordKeys)
{
    // Designated initialisers must follow the order in which the fields are declared; fields left
    // out keep their defaults.
    const QJsonObject body = clientFormBody({.name = u" Max "_s,
                                             .companyName = std::nullopt,
                                             .isCompany = false,
                                             .street = u"Ring"_s,
                                             .postalCode = u"04109"_s,
                                             .city = u"Leipzig"_s,
                                             .ortsteil = u" "_s,
                                             .latitude = 0,
                                             .longitude = -0.5,
                                             .phone = std::nullopt,
                                             .email = std::nullopt,
                                             .paymentTermDays = 30,
                                             .openBalance = -20,
                                             .sepaMandat = true,
                                             .sepaMandatDate = u"2024-03-01T00:00:00.000"_s});
    // Only 15 values are set above, yet the body has 36 keys, so the unset ones are present too.
    EXPECT_EQ(body.size(), 36);
    EXPECT_EQ(body[u"name"_s], QJsonValue(u" Max "_s));
    EXPECT_EQ(body[u"ortsteil"_s], QJsonValue(u" "_s));
    EXPECT_EQ(body[u"longitude"_s], QJsonValue(-0.5));
    EXPECT_EQ(body[u"payment_term_days"_s], QJsonValue(30));
    EXPECT_EQ(body[u"open_balance"_s], QJsonValue(-20));
    EXPECT_EQ(body[u"sepa_mandat"_s], QJsonValue(true));
    EXPECT_EQ(body[u"sepa_mandat_date"_s], QJsonValue(u"2024-03-01T00:00:00.000"_s));
    // An absent key would read as Undefined and fail isNull. This covers a value passed as nullopt
    // and, in the next line, one never mentioned.
    EXPECT_TRUE(body[u"company_name"_s].isNull());
    EXPECT_TRUE(body[u"remuneration_term_days"_s].isNull());
}
