/*
 * Drives the construction site form and list cubits through a real ConstructionSiteRepository
 * against the shared test server, signed in as a dispatcher. A test seeds what it needs on the
 * server, builds Sites and a cubit, awaits one cubit call and then looks at the alternative held
 * by the cubit's state variant. Where the state does not show what was saved, the record is read
 * from the server directly. Other tests use the same server, so names come from unique() and lists
 * are narrowed to the test's own records before they are compared.
 */
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

struct Sites {
    // Must stay ahead of repository: members are initialised in the order of declaration, and the
    // repository's initialiser dereferences this client.
    SignedInClient dispatcher{u"dispatcher"_s};
    std::shared_ptr<ConstructionSiteRepository> repository =
        std::make_shared<ConstructionSiteRepository>(*dispatcher.client);
};

// Puts the site on the server without the cubit or the repository, so a delete test does not
// depend on the create path it is not about.
QJsonObject siteRecord(const QString &nickname)
{
    return TestServer::shared().createRecord(
        u"construction_sites"_s,
        constructionSiteBody(
            {.nickname = nickname, .street = u"Weg"_s, .postalCode = u"04109"_s, .city = u"Leipzig"_s},
            true));
}

ConstructionSiteInput inputFor(const QString &nickname)
{
    // Status, site type, client and dates are left as the struct has them; a test sets just those
    // it is about.
    ConstructionSiteInput in;
    in.nickname = nickname;
    in.street = u"Ringstraße"_s;
    in.postalCode = u"04109"_s;
    in.city = u"Leipzig"_s;
    in.latitude = 51.34;
    in.longitude = 12.37;
    return in;
}

} // namespace

TEST(ConstructionSiteFormCubit, LoadDataOffersClientsAndUsersSortedByName)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"Sort"_s);
    // The Z records are made before the A ones, so lists left in order of creation would fail the
    // comparison too.
    const auto zClient = server.createRecord(
        u"clients"_s,
        clientFormBody({.name = tag + u" Z"_s, .companyName = u"A Firma"_s, .isCompany = true}));
    const auto aClient = server.createRecord(u"clients"_s, clientFormBody({.name = tag + u" A"_s}));
    const TestUser zUser = server.createUser(u"driver"_s, QString(tag + u"Z"_s));
    const TestUser aUser = server.createUser(u"driver"_s, QString(tag + u"A"_s));

    Sites s;
    auto cubit = std::make_shared<ConstructionSiteFormCubit>(s.repository);
    // Connected before loadData starts, so the count covers the entire load: one change means the
    // cubit went straight to the filled lists.
    int changes = 0;
    QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(), [&changes] { ++changes; });
    await(cubit->loadData());
    EXPECT_EQ(changes, 1); // no loading state
    const auto *lists = std::get_if<ConstructionSiteFormInitial>(&cubit->state());
    ASSERT_NE(lists, nullptr);

    // By the record's name, not the display name ("A Firma" would come first).
    QStringList clientIds;
    // The server may hold clients of other tests as well. Dropping those without the tag keeps the
    // order of the rest, so the sorting is still what gets compared.
    for (const auto &client : lists->clients)
        if (client.name.startsWith(tag))
            clientIds.append(client.id);
    EXPECT_EQ(clientIds, QStringList({idOf(aClient), idOf(zClient)}));
    QStringList userIds;
    for (const auto &user : lists->users)
        if (user.name.startsWith(tag))
            userIds.append(user.id);
    EXPECT_EQ(userIds, (QStringList{aUser.id, zUser.id}));
}

TEST(ConstructionSiteFormCubit, CreateCarriesTheSiteAndUpdateRemovesAnEmptiedDate)
{
    auto &server = TestServer::shared();
    Sites s;
    auto cubit = std::make_shared<ConstructionSiteFormCubit>(s.repository);

    ConstructionSiteInput in = inputFor(unique(u"Quick"_s));
    in.status = u"aktiv"_s; // as the booking form's quick sheet sends it
    in.plannedStart = QDate(2026, 3, 5);
    in.plannedEnd = QDate(2026, 4, 1);
    await(cubit->createSite(in));
    const auto *created = std::get_if<ConstructionSiteFormSuccess>(&cubit->state());
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->site.has_value());
    // Copied out, because created points into the cubit's state and updateSite below replaces that
    // state.
    const QString id = created->site->id;
    EXPECT_EQ(created->site->status, ConstructionSiteStatus::aktiv);
    // The input named no site type, so this is what a new site gets without one.
    EXPECT_EQ(created->site->siteType, SiteType::baustelle);
    // Read raw: the dates with their time of day.
    QJsonObject stored = server.getRecord(u"construction_sites"_s, id);
    EXPECT_EQ(stored[u"planned_start"_s].toString(), u"2026-03-05 00:00:00.000Z"_s);

    // The start emptied, the end not passed at all: the start goes, the end stays.
    in.plannedStart.reset();
    // An empty optional alone counts as not passed, as plannedEnd shows below. This flag is what
    // turns the empty start into a removal.
    in.plannedStartCleared = true;
    in.plannedEnd.reset();
    in.siteType = u"lieferadresse"_s;
    await(cubit->updateSite(id, in));
    // Unlike a create, an update reports success without a site, so the result has to be read from
    // the server.
    EXPECT_EQ(cubit->state(), ConstructionSiteFormState(ConstructionSiteFormSuccess{}));
    stored = server.getRecord(u"construction_sites"_s, id);
    // A removed date reads back from the server as an empty text.
    EXPECT_EQ(stored[u"planned_start"_s].toString(), QString());
    EXPECT_EQ(stored[u"planned_end"_s].toString(), u"2026-04-01 00:00:00.000Z"_s);
    EXPECT_EQ(ConstructionSiteModel::fromRecord(pb::RecordModel(stored)).siteType, SiteType::lieferadresse);
}

TEST(ConstructionSiteFormCubit, AFailedSaveReportsTheServersAnswer)
{
    Sites s;
    auto cubit = std::make_shared<ConstructionSiteFormCubit>(s.repository);
    ConstructionSiteInput in = inputFor(unique(u"Bad"_s));
    // The id has the length of a real one, so the refusal is about the missing client and not
    // about a malformed value.
    in.clientId = u"nosuchclient123"_s; // a relation to nothing is refused
    await(cubit->createSite(in));
    const auto *error = std::get_if<ConstructionSiteFormError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"statusCode: 400"_s)) << error->message.toStdString();
}

TEST(ConstructionSiteListCubit, ADetailPagesDeleteWaitsForTheServerAndReportsARefusal)
{
    auto &server = TestServer::shared();
    const auto record = siteRecord(unique(u"Del"_s));
    const QString id = idOf(record);
    Sites s;
    auto cubit = std::make_shared<ConstructionSiteListCubit>(s.repository);

    // The result is an optional message: empty when the server has deleted the record, otherwise
    // the refusal text to show to the user.
    const auto done = await(cubit->deleteSite(id));
    EXPECT_FALSE(done.has_value());
    EXPECT_EQ(server.admin("GET", u"/api/collections/construction_sites/records/"_s + id).status, 404);
    // Never loaded: nothing to refresh.
    EXPECT_EQ(cubit->state(), ConstructionSiteListState(ConstructionSiteListInitial{}));

    // The record is gone now: the server refuses with its own message.
    const auto refused = await(cubit->deleteSite(id));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, u"Der Datensatz wurde nicht gefunden. Vielleicht wurde er inzwischen gelöscht."_s);
    // The refusal arrives twice: as the readable text returned above, and as an error state whose
    // message keeps the status code. The state changes even though no list was ever loaded.
    const auto *error = std::get_if<ConstructionSiteListError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"statusCode: 404"_s)) << error->message.toStdString();
}

TEST(ConstructionSiteListCubit, ALoadedListIsReadAgainAfterADelete)
{
    const QString nickname = unique(u"Reload"_s);
    const QString id = idOf(siteRecord(nickname));
    Sites s;
    auto cubit = std::make_shared<ConstructionSiteListCubit>(s.repository);
    // False in two cases: the state is not a loaded list, or the list lacks the site. That is why
    // the loaded state is asserted separately after the delete, before the final false can mean
    // that the site is gone.
    const auto holds = [&cubit, &id] {
        const auto *loaded = std::get_if<ConstructionSiteListLoaded>(&cubit->state());
        return loaded && std::any_of(loaded->sites.cbegin(), loaded->sites.cend(),
                                     [&id](const ConstructionSiteModel &site) { return site.id == id; });
    };
    await(cubit->loadSites());
    ASSERT_TRUE(holds());
    // No loadSites follows, so the list without the site must come from deleteSite itself, and
    // must be in place once its task is done.
    EXPECT_FALSE(await(cubit->deleteSite(id)).has_value());
    ASSERT_TRUE(std::holds_alternative<ConstructionSiteListLoaded>(cubit->state()));
    EXPECT_FALSE(holds());
}
