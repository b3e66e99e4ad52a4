/*
 * Checks the requests ContainerRepository sends and the models it makes of the answers, with a
 * RecordingProxy between its client and a real server. Seeding and control reads go directly to
 * the server, so the proxy's last request is the repository's own. Tests that look at particular
 * containers use the shared server and tag their identifiers; those that compare an entire
 * collection start a PrivateServer. Through the tests runs one rule about a container's place: it
 * is either at the home yard or on a site, and a move writes both fields together.
 */
#include "features/containers/data/repositories/container_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The body the container form sends: on the site given, else at the home yard.
QJsonObject containerBody(const QString &identifier, const QString &site = {})
{
    // The yard flag is derived from the site: an empty site gives true, a given one false, so the
    // two never contradict each other here.
    return containerFormBody({.identifier = identifier,
                              .containerType = ContainerStructureType::c15,
                              .wasteType = WasteType::erde,
                              .ownership = ContainerOwnership::company,
                              .isAtHomebase = site.isEmpty(),
                              .currentSiteId = site});
}

QString siteNamed(TestServer &server, const QString &nickname)
{
    return idOf(
        server.createRecord(u"construction_sites"_s, constructionSiteBody({.nickname = nickname}, true)));
}

QUrlQuery queryOf(const RecordedRequest &request)
{
    // The recorded path includes the query string, so it is parsed as a relative URL.
    return QUrlQuery(QUrl(QString::fromUtf8(request.path)));
}

QStringList taggedIdentifiers(const QList<ContainerModel> &containers, const QString &tag)
{
    // Keeps the order of the list it is given, so the result can also prove how the server sorted.
    QStringList identifiers;
    for (const auto &container : containers)
        if (container.identifier.startsWith(tag))
            identifiers.append(container.identifier);
    return identifiers;
}

// Matches a call that fails with this status of the server.
auto failsWith(int status)
{
    // For use with EXPECT_THAT on a lambda; an exception of another type or with another status
    // does not match.
    return testing::Throws<pb::ClientException>(testing::Property(&pb::ClientException::statusCode, status));
}

} // namespace

TEST(ContainerRepository, MovesWriteOnlyThePlaceAndAnswerWithoutTheSite)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerRepository containers(*office);
    const QString tag = unique(u"K"_s);
    const QString firstSite = siteNamed(server, tag + u"-Baustelle 1"_s);
    const QString secondSite = siteNamed(server, tag + u"-Baustelle 2"_s);

    const auto created = await(containers.create(containerBody(tag, firstSite)));
    // A create answers without the site record although the container stands on one; only its id
    // is known.
    EXPECT_FALSE(created.currentSite.has_value());
    bool listed = false;
    for (const auto &container : await(containers.getAll())) {
        // Other containers of the shared server come along in the list and are passed over.
        if (container.id != created.id)
            continue;
        listed = true;
        ASSERT_TRUE(container.currentSite.has_value());
        EXPECT_EQ(container.currentSite->nickname, tag + u"-Baustelle 1"_s);
    }
    // Without this flag the checks inside the loop would be skipped silently if the container were
    // missing from the list.
    EXPECT_TRUE(listed);
    EXPECT_EQ(queryOf(proxy.requests().last()).queryItemValue(u"expand"_s), u"current_site"_s);

    const auto moved = await(containers.moveToSite(created.id, secondSite));
    const auto toSite = proxy.requests().last();
    EXPECT_EQ(toSite.method, "PATCH");
    // Equality of the entire body shows that no other field is sent, so a move cannot overwrite
    // what somebody else changed in the meantime.
    EXPECT_EQ(QJsonDocument::fromJson(toSite.body).object(),
              (QJsonObject{{u"is_at_homebase"_s, false}, {u"current_site"_s, secondSite}}));
    EXPECT_FALSE(queryOf(toSite).hasQueryItem(u"expand"_s));
    EXPECT_EQ(moved.currentSiteId, secondSite);
    // Callers that need the site's name after a move have to get it elsewhere, since only
    // currentSiteId is filled.
    EXPECT_FALSE(moved.currentSite.has_value());
    EXPECT_FALSE(moved.isAtHomebase);
    EXPECT_EQ(moved.wasteType, WasteType::erde);

    const auto home = await(containers.moveToHomebase(created.id));
    const auto toYard = proxy.requests().last();
    // The site is cleared with an explicit null; leaving the field out would keep the old site
    // next to a true yard flag.
    EXPECT_EQ(QJsonDocument::fromJson(toYard.body).object(),
              (QJsonObject{{u"is_at_homebase"_s, true}, {u"current_site"_s, QJsonValue::Null}}));
    // The null that was written reads back as an empty text.
    EXPECT_EQ(home.currentSiteId, QString());
    EXPECT_TRUE(home.isAtHomebase);
    // nothing but the place changed on the server
    const auto stored =
        ContainerModel::fromRecord(pb::RecordModel(server.getRecord(u"containers"_s, created.id)));
    // Both sides are unexpanded, so the models can be compared as a whole.
    EXPECT_EQ(stored, home);
    EXPECT_EQ(stored.identifier, tag);
    EXPECT_EQ(stored.containerType, ContainerStructureType::c15);
    EXPECT_EQ(stored.wasteType, WasteType::erde);
}

TEST(ContainerRepository, AMoveThatCannotBeDoneFails)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerRepository containers(*office);
    // Created without a site, so it is at the yard from the start.
    const auto container = await(containers.create(containerBody(unique(u"K"_s))));

    // no site would leave the container nowhere: refused before any request
    const auto sent = proxy.requests().size();
    EXPECT_THROW(await(containers.moveToSite(container.id, QString())), std::invalid_argument);
    EXPECT_EQ(proxy.requests().size(), sent);
    // Sending a container home that is already there is no error.
    EXPECT_TRUE(await(containers.moveToHomebase(container.id)).isAtHomebase);

    // An id given but unknown does reach the server, which refuses the relation, unlike the empty
    // one above.
    EXPECT_THAT([&] { await(containers.moveToSite(container.id, u"nosuchsite00000"_s)); }, failsWith(400));
    await(containers.remove(container.id));
    // The container itself is missing now, so the answer is 404 and not the 400 of a bad site.
    EXPECT_THAT([&] { await(containers.moveToHomebase(container.id)); }, failsWith(404));
}

TEST(ContainerRepository, HomeYardListIsSortedAndUnexpanded)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerRepository containers(*office);
    const QString tag = unique(u"K"_s);
    const QString site = siteNamed(server, tag);
    // Given out of order, with one container on a site that must not appear. As texts "-10" comes
    // before "-9" because '1' is less than '9', and "-B" before "-b" because capitals have the
    // lower codes.
    server.createRecords(u"containers"_s, {containerBody(tag + u"-b"_s), containerBody(tag + u"-B"_s),
                                           containerBody(tag + u"-a"_s, site), containerBody(tag + u"-10"_s),
                                           containerBody(tag + u"-9"_s)});

    const auto atHome = await(containers.getAtHomebase());
    const auto query = queryOf(proxy.requests().last());
    EXPECT_EQ(query.queryItemValue(u"filter"_s, QUrl::FullyDecoded), u"is_at_homebase = true"_s);
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"identifier"_s);
    // The filtered containers are at the yard, so there is no site to expand.
    EXPECT_FALSE(query.hasQueryItem(u"expand"_s));
    // the server compares the texts byte by byte
    EXPECT_EQ(taggedIdentifiers(atHome, tag),
              (QStringList{tag + u"-10"_s, tag + u"-9"_s, tag + u"-B"_s, tag + u"-b"_s}));
    for (const auto &container : atHome) {
        EXPECT_TRUE(container.isAtHomebase);
        EXPECT_FALSE(container.currentSite.has_value());
    }
}

TEST(ContainerRepository, PlacesAreEveryContainersSiteAndYardFlagAlone)
{
    PrivateServer server; // every container of the collection, so none of another test's
    ASSERT_TRUE(server.ok());
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerRepository containers(*office);
    const QString site = siteNamed(server, u"Baustelle"_s);
    server.createRecords(u"containers"_s, {containerBody(u"K-1"_s), containerBody(u"K-2"_s, site),
                                           containerBody(u"K-3"_s, site)});
    // back at the yard with the site not yet cleared: no form of ours leaves a container so
    server.createRecord(u"containers"_s, {{u"identifier"_s, u"K-4"_s},
                                          {u"container_type"_s, u"m7"_s},
                                          {u"current_site"_s, site},
                                          {u"is_at_homebase"_s, true}});

    // Not const, because the list is sorted in place below.
    auto places = await(containers.getPlaces());
    const auto query = queryOf(proxy.requests().last());
    // Limits the answer to the two fields a place consists of, so ids and identifiers are not
    // transferred.
    EXPECT_EQ(query.queryItemValue(u"fields"_s, QUrl::FullyDecoded), u"current_site,is_at_homebase"_s);
    EXPECT_FALSE(query.hasQueryItem(u"expand"_s));
    // A place carries nothing that tells its container and the request is not checked for a sort,
    // so both lists are put in one fixed order before they are compared.
    const auto order = [](const ContainerPlace &a, const ContainerPlace &b) {
        return std::tie(a.currentSiteId, a.isAtHomebase) < std::tie(b.currentSiteId, b.isAtHomebase);
    };
    std::sort(places.begin(), places.end(), order);
    // K-1 gives the empty site, K-2 and K-3 the same place twice, K-4 the site with a true flag.
    // Equal places are not merged, and the contradictory pair is passed on as stored.
    QList<ContainerPlace> expected{{QString(), true}, {site, false}, {site, false}, {site, true}};
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(places, expected);
}

TEST(ContainerRepository, HomeYardCountIsTheServersTotalForOneRecordAtMost)
{
    PrivateServer server; // a count of the whole collection needs a collection no other test fills
    ASSERT_TRUE(server.ok());
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ContainerRepository containers(*office);

    // An empty collection gives zero, not an error.
    EXPECT_EQ(await(containers.getHomebaseCount()), 0);
    const QString site = siteNamed(server, u"Baustelle"_s);
    // Three at the yard and one on a site: a count of 3 shows that the filter applies, as all
    // containers would give 4.
    server.createRecords(u"containers"_s, {containerBody(u"K-1"_s), containerBody(u"K-2"_s),
                                           containerBody(u"K-3"_s), containerBody(u"K-4"_s, site)});
    EXPECT_EQ(await(containers.getHomebaseCount()), 3);

    const auto query = queryOf(proxy.requests().last());
    EXPECT_EQ(query.queryItemValue(u"page"_s), u"1"_s);
    // With one record per page the length of the answer could be 1 at most, so the 3 above must
    // come from the total the server reports.
    EXPECT_EQ(query.queryItemValue(u"perPage"_s), u"1"_s);
    EXPECT_EQ(query.queryItemValue(u"filter"_s, QUrl::FullyDecoded), u"is_at_homebase = true"_s);
    // Setting skipTotal would make the server leave out the very total this count is read from.
    EXPECT_FALSE(query.hasQueryItem(u"skipTotal"_s));
}
