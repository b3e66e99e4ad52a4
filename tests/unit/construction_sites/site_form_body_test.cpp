/*
 * Fixes which keys `constructionSiteBody` sends for a form input, and in which form. Its second
 * argument is true for a new site and false for an update, which matters for the site type when
 * none is given. Each test starts from `minimal` and compares the resulting JSON object.
 */
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"

#include <QJsonValue>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Fills in no date, user, status or type, so what the body holds for those comes from
// `constructionSiteBody` itself.
ConstructionSiteInput minimal()
{
    ConstructionSiteInput in;
    in.nickname = u"Abriss"_s;
    in.clientId = u"c1"_s;
    in.street = u"Hauptstraße"_s;
    in.postalCode = u"04109"_s;
    in.city = u"Leipzig"_s;
    in.latitude = 51.5;
    in.longitude = 12.25;
    return in;
}
} // namespace

TEST(ConstructionSiteBody, ANewSiteWithoutDatesOrUserSendsNoSuchKeysAndIsABaustelle)
{
    const QJsonObject body = constructionSiteBody(minimal(), true);
    EXPECT_FALSE(body.contains(u"planned_start"_s));
    EXPECT_FALSE(body.contains(u"planned_end"_s));
    EXPECT_FALSE(body.contains(u"responsible_user"_s));
    EXPECT_EQ(body[u"status"_s], u"geplant"_s);
    EXPECT_EQ(body[u"site_type"_s], u"baustelle"_s);
    EXPECT_EQ(body[u"ortsteil"_s], QString()); // a text, never null
    // Unlike the dates and the user, these keys must be present with null: a missing key would
    // give Undefined, for which `isNull` is false.
    for (const char16_t *key :
         {u"house_number", u"country", u"bundesland", u"regierungsbezirk", u"kreis", u"notes"})
        EXPECT_TRUE(body[QString::fromUtf16(key)].isNull()) << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(body[u"latitude"_s].toDouble(), 51.5);
    EXPECT_EQ(body[u"client"_s], u"c1"_s);
}

TEST(ConstructionSiteBody, DatesAndUserAreSentOnlyWhenGivenAndAnEmptiedDateAsEmptyText)
{
    // `startCleared` exists because an empty `start` alone cannot tell a date that was never set
    // from one the user removed. The first sends no key, the second sends an empty text.
    struct Case {
        const char *what;
        std::optional<QDate> start;
        bool startCleared;
        std::optional<QJsonValue> sentStart; // none: no key
    };
    const QList<Case> cases{
        {"a chosen date", QDate(2026, 3, 5), false, QJsonValue(u"2026-03-05"_s)},
        {"a single-digit year is padded", QDate(987, 1, 2), false, QJsonValue(u"0987-01-02"_s)},
        {"never set", std::nullopt, false, std::nullopt},
        {"emptied by the user", std::nullopt, true, QJsonValue(QString())},
        {"a date wins over the flag", QDate(2026, 1, 31), true, QJsonValue(u"2026-01-31"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConstructionSiteInput in = minimal();
        in.plannedStart = c.start;
        in.plannedStartCleared = c.startCleared;
        in.responsibleUserId = u"u7"_s;
        const QJsonObject body = constructionSiteBody(in, false);
        // Presence is checked apart from the value, so that a key sent with null does not pass for
        // a key left out.
        EXPECT_EQ(body.contains(u"planned_start"_s), c.sentStart.has_value());
        if (c.sentStart) {
            EXPECT_EQ(body[u"planned_start"_s], *c.sentStart);
        }
        EXPECT_FALSE(body.contains(u"planned_end"_s)); // left as stored
        EXPECT_EQ(body[u"responsible_user"_s], u"u7"_s);
    }
}

TEST(ConstructionSiteBody, AnUpdateSendsTheTypeAsGiven)
{
    ConstructionSiteInput in = minimal();
    // An update passes a missing type on as null, whereas a new site in the first test gets
    // `baustelle`. Once a type is given, both modes send it unchanged.
    EXPECT_TRUE(constructionSiteBody(in, false)[u"site_type"_s].isNull());
    in.siteType = u"lieferadresse"_s;
    in.status = u"aktiv"_s;
    EXPECT_EQ(constructionSiteBody(in, false)[u"site_type"_s], u"lieferadresse"_s);
    EXPECT_EQ(constructionSiteBody(in, true)[u"site_type"_s], u"lieferadresse"_s);
    EXPECT_EQ(constructionSiteBody(in, true)[u"status"_s], u"aktiv"_s);
}
