/*
 * Checks both what ReferenceRepository asks for and what it returns, for staff and for open
 * construction sites. The requests pass through a recording proxy in front of the shared server,
 * so a test can look at the last query next to the result. Other tests may have left records on
 * that server, so the results are narrowed to the signed-in user or to a unique tag before they
 * are compared.
 */
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/repositories/reference_repository.h"
#include "support/last_query.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QHash>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

TEST(ReferenceRepository, StaffComesAsIdAndNameOnlyByName)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    const auto staff = await(ReferenceRepository(*office).getStaff());

    const auto query = lastQuery(proxy);
    EXPECT_EQ(queryValue(query, u"sort"_s), u"name"_s);
    EXPECT_EQ(queryValue(query, u"fields"_s), u"id,name"_s);
    EXPECT_FALSE(query.hasQueryItem(u"expand"_s));
    EXPECT_FALSE(query.hasQueryItem(u"filter"_s));

    // The list may hold other people too, so the test looks for the one person it is sure of, its
    // own user.
    const auto found = std::find_if(staff.cbegin(), staff.cend(), [&office](const PersonRef &person) {
        return person.id == office.user.id;
    });
    ASSERT_NE(found, staff.cend());
    EXPECT_EQ(found->name, office.user.name);
}

TEST(ReferenceRepository, OpenSitesAreTheActiveAndPlannedOnesByNicknameAsIdAndNickname)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    const QString tag = unique(u"S"_s);
    QHash<QString, QString> idByNickname;
    using enum ConstructionSiteStatus;
    // The nicknames are created out of order, so getting "-a" before "-c" proves the sorting. "-b"
    // and "-d" have the statuses that must be left out.
    for (const auto &[suffix, status] : QList<std::pair<QString, ConstructionSiteStatus>>{
             {u"-c"_s, aktiv}, {u"-a"_s, geplant}, {u"-b"_s, pausiert}, {u"-d"_s, abgeschlossen}}) {
        ConstructionSiteInput input;
        input.nickname = tag + suffix;
        input.status = wireString(status);
        idByNickname.insert(input.nickname, idOf(server.createRecord(u"construction_sites"_s,
                                                                     constructionSiteBody(input, true))));
    }
    const auto sites = await(ReferenceRepository(*office).getOpenSites());
    EXPECT_EQ(queryValue(lastQuery(proxy), u"fields"_s), u"id,nickname"_s);

    QStringList offered;
    // Sites without the tag belong to others and are skipped; the order among the test's own ones
    // is kept.
    for (const auto &site : sites)
        if (site.name.startsWith(tag)) {
            offered.append(site.name);
            EXPECT_EQ(site.id, idByNickname.value(site.name));
        }
    EXPECT_EQ(offered, (QStringList{tag + u"-a"_s, tag + u"-c"_s}));
}
