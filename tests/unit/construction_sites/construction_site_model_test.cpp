/*
 * Follows a construction site from its JSON record into the model and back. `siteFrom` passes
 * literals through `fromRecord`, after which the tests look at the fields, at the values derived
 * by `durationDays` and `fullAddress`, and at the record that `toJson` writes. Much depends on
 * telling an absent key, a null and an empty text apart, both when reading and when writing.
 */
#include "features/shared/data/models/construction_site_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Malformed JSON raises no error here: Qt returns a null document whose object is empty, so a typo
// in a literal gives a site made of defaults.
ConstructionSiteModel siteFrom(const QByteArray &json)
{
    return ConstructionSiteModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}
// Fixed to UTC so that expected dates do not shift with the time zone of the machine.
QDateTime utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}
} // namespace

TEST(ConstructionSiteModel, ExpansionsAreReadOnlyWhenPresent)
{
    const auto bare = siteFrom(R"({"id":"s1","client":"c1","responsible_user":"u1"})");
    EXPECT_EQ(bare.clientId, u"c1"_s);
    // The id comes from the record's own key and the client from `expand`, so a known id does not
    // mean that a client is there to dereference.
    EXPECT_FALSE(bare.client.has_value());
    EXPECT_EQ(bare.responsibleUserId, u"u1"_s);
    EXPECT_FALSE(bare.responsibleUserName.has_value());

    const auto expanded = siteFrom(R"({"id":"s1","client":"c1","responsible_user":"u1",
        "expand":{"client":{"id":"c1","name":"Max","company_name":"Bau GmbH","is_company":true},
                  "responsible_user":{"id":"u1","name":""}}})");
    ASSERT_TRUE(expanded.client.has_value());
    // `is_company` is true, so the company name wins over "Max".
    EXPECT_EQ(expanded.client->displayName(), u"Bau GmbH"_s);
    // An empty optional would not equal `QString()`, so this also proves that the name was set.
    EXPECT_EQ(expanded.responsibleUserName, QString()); // present, though empty
    // Equality covers the expansions: both sites have the same ids and still differ.
    EXPECT_NE(expanded, bare);
}

TEST(ConstructionSiteModel, EnumerationsFallBackToTheirDefaults)
{
    // A missing key, an unknown text and an empty text end at the same default. The last row uses
    // non-default values to show that known texts are really read.
    const struct {
        const char *json;
        ConstructionSiteStatus status;
        SiteType type;
    } cases[] = {
        {"{}", ConstructionSiteStatus::geplant, SiteType::baustelle},
        {R"({"status":"Unterbrochen","site_type":""})", ConstructionSiteStatus::geplant, SiteType::baustelle},
        {R"({"status":"pausiert","site_type":"lieferadresse"})", ConstructionSiteStatus::pausiert,
         SiteType::lieferadresse},
    };
    for (const auto &c : cases) {
        const auto site = siteFrom(c.json);
        EXPECT_EQ(site.status, c.status) << c.json;
        EXPECT_EQ(site.siteType, c.type) << c.json;
    }
}

TEST(ConstructionSiteModel, PlannedDatesReadAndWriteAsDays)
{
    const auto site = siteFrom(R"({"planned_start":"2024-03-01 00:00:00.000Z","planned_end":"",
        "house_number":"","ortsteil":"","responsible_user":""})");
    EXPECT_EQ(site.plannedStart, utc(2024, 3, 1));
    EXPECT_FALSE(site.plannedEnd.has_value());
    const QJsonObject json = site.toJson();
    // The time part of the stored stamp is dropped on writing.
    EXPECT_EQ(json.value(u"planned_start"_s), u"2024-03-01"_s);
    EXPECT_FALSE(json.contains(u"planned_end"_s));
    EXPECT_FALSE(json.contains(u"responsible_user"_s));
    // `value` returns Undefined for a missing key, and `isNull` is false for that, so the key must
    // be present and hold null. An empty house number thus becomes null, an empty `ortsteil` stays
    // a text, and an empty date or user leaves its key out.
    EXPECT_TRUE(json.value(u"house_number"_s).isNull());
    EXPECT_EQ(json.value(u"ortsteil"_s), QString());
    EXPECT_EQ(json.value(u"status"_s), u"geplant"_s);
    EXPECT_EQ(json.value(u"site_type"_s), u"baustelle"_s);
    EXPECT_FALSE(json.contains(u"id"_s));
}

TEST(ConstructionSiteModel, DurationInWholeDays)
{
    // Full periods of 24 hours count, not changes of date: noon on 1 March to 08:00 on the 2nd is
    // 20 hours, hence 0. A backward pair gives a negative number, and a missing date gives no
    // number at all.
    const struct {
        std::optional<QDateTime> start, end;
        std::optional<int> days;
    } cases[] = {
        {utc(2024, 3, 1), utc(2024, 3, 1), 0},         {utc(2024, 3, 1), utc(2024, 3, 31), 30},
        {utc(2024, 3, 1, 12), utc(2024, 3, 2, 8), 0},  {utc(2024, 3, 2), utc(2024, 3, 1), -1},
        {utc(2024, 3, 1), std::nullopt, std::nullopt}, {std::nullopt, utc(2024, 3, 1), std::nullopt},
    };
    for (const auto &c : cases) {
        ConstructionSiteModel site;
        site.plannedStart = c.start;
        site.plannedEnd = c.end;
        EXPECT_EQ(site.durationDays(), c.days);
    }
}

TEST(ConstructionSiteModel, FullAddressFollowsTheClientRule)
{
    // An empty house number must leave no blank before the comma, and an empty `ortsteil` none
    // before the city.
    EXPECT_EQ(
        siteFrom(R"({"street":"Weg","house_number":"","postal_code":"04103","city":"Leipzig","ortsteil":""})")
            .fullAddress(),
        u"Weg, 04103 Leipzig"_s);
    EXPECT_EQ(
        siteFrom(
            R"({"street":"Weg","house_number":"2a","postal_code":"04103","city":"Leipzig","ortsteil":"Mitte"})")
            .fullAddress(),
        u"Weg 2a, 04103 Mitte Leipzig"_s);
}

// What toJson writes reads back as the same site (the expansions and stamps aside).
TEST(ConstructionSiteModel, RecordFormReadsBackAsTheSameSite)
{
    // Status and type are deliberately not the defaults, so a key lost on the way would show as a
    // difference.
    const auto site = siteFrom(R"({"nickname":"Halle 3","client":"c1","street":"Weg","house_number":"2a",
        "postal_code":"04103","city":"Leipzig","ortsteil":"Mitte","latitude":51.3,"longitude":12.4,
        "country":"Deutschland","bundesland":"Sachsen","regierungsbezirk":"Leipzig","kreis":"Leipzig, Stadt",
        "planned_start":"2024-05-02","planned_end":"2024-06-30","status":"aktiv","site_type":"lieferadresse",
        "responsible_user":"u1","notes":"Tor 2"})");
    auto again = ConstructionSiteModel::fromRecord(pb::RecordModel(site.toJson()));
    again.created = site.created; // stamps are the server's, never written
    again.updated = site.updated;
    EXPECT_EQ(again, site);
}
