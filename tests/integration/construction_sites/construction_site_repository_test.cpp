/*
 * Checks the construction site repository's queries against the test server: sites by client,
 * active sites, and active or planned ones, each with its filter and its order. Sites are created
 * through the repository itself and read back as models, while the proxy in the first test shows
 * which expansion and sort order were asked for. The server is shared, so tests that read across
 * clients mark their nicknames with a unique tag and look for those.
 */
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{
// Keeps the order of the list, so a comparison with it checks the sorting too.
QStringList nicknames(const QList<ConstructionSiteModel> &sites)
{
    QStringList names;
    for (const auto &site : sites)
        names.append(site.nickname);
    return names;
}
} // namespace

// The earlier site is created first and the later one second, but the list has to come back by
// planned start, latest first. The earlier site, which has the responsible user, is therefore at
// index 1.
TEST(ConstructionSiteRepository, ByClientBindsTheIdAndExpandsClientAndUser)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    // The client has both a personal and a company name. As it is marked as a company, the
    // expanded record further down must show "Bau GmbH" and not "Max".
    const auto client = await(ClientRepository(*office).create(
        clientFormBody({.name = u"Max"_s, .companyName = u"Bau GmbH"_s, .isCompany = true})));
    ConstructionSiteRepository sites(*office);

    const auto early = await(sites.create(constructionSiteBody({.nickname = u"Früh"_s,
                                                                .clientId = client.id,
                                                                .plannedStart = QDate(2024, 3, 1),
                                                                .responsibleUserId = office.user.id},
                                                               true)));
    EXPECT_FALSE(early.client.has_value()); // create asks for no expansion
    await(sites.create(constructionSiteBody(
        {.nickname = u"Spät"_s, .clientId = client.id, .plannedStart = QDate(2025, 6, 1)}, true)));

    const auto mine = await(sites.getByClient(client.id));
    EXPECT_EQ(nicknames(mine), (QStringList{u"Spät"_s, u"Früh"_s}));
    // Without the expansion this optional would be empty, as after create, and the access below
    // would not be allowed.
    ASSERT_TRUE(mine[1].client.has_value());
    EXPECT_EQ(mine[1].client->displayName(), u"Bau GmbH"_s);
    EXPECT_EQ(mine[1].responsibleUserName, office.user.name);
    // A planned start is a day without a time. It comes back as midnight UTC, so the expected
    // value is built in UTC and does not depend on the machine's time zone.
    EXPECT_EQ(mine[1].plannedStart, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    // Read before the lookups below, which add requests of their own to the proxy's list.
    const QUrlQuery query(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    EXPECT_EQ(query.queryItemValue(u"expand"_s, QUrl::FullyDecoded), u"client,responsible_user"_s);
    EXPECT_EQ(query.queryItemValue(u"sort"_s, QUrl::FullyDecoded), u"-planned_start"_s);

    // a quote in the id must not end the literal and widen the filter
    for (const QString &hostile :
         QStringList{client.id + u"\" || client != \""_s, client.id + u"' || client != '"_s})
        EXPECT_TRUE(await(sites.getByClient(hostile)).isEmpty()) << hostile.toStdString();
}

// The planned site's nickname is the tag with an ending. contains() on a string list compares
// whole entries, so finding the tag means the active site and not the planned one.
TEST(ConstructionSiteRepository, ActiveSitesOnlyAndUpdateKeepsWhatItLeavesOut)
{
    SignedInClient office(u"dispatcher"_s);
    ConstructionSiteRepository sites(*office);
    const QString tag = unique(u"Aktiv"_s);
    const auto active = await(sites.create(
        constructionSiteBody({.nickname = tag, .status = u"aktiv"_s, .notes = u"Tor 3"_s}, true)));
    const auto planned = await(
        sites.create(constructionSiteBody({.nickname = tag + u"-geplant"_s, .status = u"geplant"_s}, true)));

    const auto all = await(sites.getActive());
    const QStringList names = nicknames(all);
    EXPECT_TRUE(names.contains(tag));
    EXPECT_FALSE(names.contains(planned.nickname));
    // Holds for sites of other tests as well, so the whole answer can be checked, not just the two
    // created here.
    for (const auto &site : all)
        EXPECT_EQ(site.status, ConstructionSiteStatus::aktiv);

    // A body of the status alone, which no form sends: whatever it leaves out stays.
    const auto updated = await(sites.update(active.id, QJsonObject{{u"status"_s, u"pausiert"_s}}));
    EXPECT_EQ(updated.status, ConstructionSiteStatus::pausiert);
    // The notes were set at creation and are not in the update's body, so they show that the
    // update merges and does not replace.
    EXPECT_EQ(updated.notes, u"Tor 3"_s);
    await(sites.remove(planned.id));
    EXPECT_FALSE(nicknames(await(sites.getAll())).contains(planned.nickname));
}

// Creates one site for each of four statuses, with endings out of alphabetical order: c is created
// before a. Neither order of creation nor a missing filter can give the expected a, c.
TEST(ConstructionSiteRepository, ActiveOrPlannedSitesByNickname)
{
    SignedInClient office(u"dispatcher"_s);
    ConstructionSiteRepository sites(*office);
    const QString tag = unique(u"Wahl"_s);
    for (const auto &[suffix, status] :
         {std::pair{u"-c"_s, u"geplant"_s}, std::pair{u"-a"_s, u"aktiv"_s}, std::pair{u"-b"_s, u"pausiert"_s},
          std::pair{u"-d"_s, u"abgeschlossen"_s}})
        await(sites.create(constructionSiteBody({.nickname = tag + suffix, .status = status}, true)));

    QStringList mine;
    for (const auto &site : await(sites.getActiveOrPlanned())) {
        EXPECT_TRUE(site.status == ConstructionSiteStatus::aktiv ||
                    site.status == ConstructionSiteStatus::geplant)
            << site.nickname.toStdString();
        // The status check above covers every site returned; the order is compared for this test's
        // own sites alone, since others may stand between them.
        if (site.nickname.startsWith(tag))
            mine.append(site.nickname);
    }
    // The paused b and the finished d are filtered out, which leaves the active a before the
    // planned c. The order follows the nickname, not the status.
    EXPECT_EQ(mine, (QStringList{tag + u"-a"_s, tag + u"-c"_s}));
}
