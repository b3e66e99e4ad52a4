/*
 * Drives the client form, list and detail cubits against a running test server, from the call a
 * screen would make down to the stored record. Each test awaits one cubit call and then reads the
 * state variant the cubit ended in; where the way there matters, a Trail attached beforehand has
 * noted the states in between. The cubits reach the server through real repositories, and the form
 * test puts a recording proxy in the path so that the sent body can be counted. Client names pass
 * through unique() where the shared server's other records could get in the way.
 */
#include "core/pocketbase/pb_client.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/cubits/client_detail_cubit.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/clients/presentation/cubits/client_list_cubit.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The kinds of state a cubit went through, by their place in its variant.
template <class Cubit> struct Trail {
    // Holds variant indexes, not states, so reordering a cubit's state variant changes the numbers
    // the tests expect.
    QList<std::size_t> kinds;
    // Attach it before the call under test, since changes made earlier are not seen. The lambda
    // keeps this object's address, so a Trail must not be copied or moved while its cubit can
    // still emit.
    explicit Trail(Cubit &cubit)
    {
        // The index is read while the signal is being delivered, so it is right only if the cubit
        // stores its new state before it emits changed.
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this, &cubit] { kinds.append(cubit.state().index()); });
    }
};

} // namespace

// Checks one save from three sides: the states the cubit passed, the record the server now holds
// and the JSON that travelled. The numbers fit together: the eleven values given here and the
// mandate flag make 12 keys with a value, and 24 nulls bring the body to 36.
TEST(ClientFormCubit, QuickSheetCreateWithElevenValuesSendsTheFullBodyAndKeepsTheStoredClient)
{
    auto &server = TestServer::shared();
    // Declared before the client that sends through it, so it is destroyed after that client.
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient user(u"dispatcher"_s, server, proxy.url());
    auto cubit = std::make_shared<ClientFormCubit>(std::make_shared<ClientRepository>(*user));
    Trail trail(*cubit);
    const QString name = unique(u"Schnell"_s);
    await(cubit->createClient({.name = name,
                               .companyName = u"Schnell GmbH"_s,
                               .isCompany = true,
                               .street = u"Weg"_s,
                               .postalCode = u"04109"_s,
                               .city = u"Leipzig"_s,
                               .ortsteil = u""_s,
                               .latitude = 51.3,
                               .longitude = 12.4,
                               .phone = u"0341 1"_s,
                               .email = u"a@b.de"_s}));
    EXPECT_EQ(trail.kinds, (QList<std::size_t>{1, 2})); // loading, success
    // get_if gives null when another state is held, so the ASSERT has to stand before the first
    // access through the pointer.
    const auto *success = std::get_if<ClientFormSuccess>(&cubit->state());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->client.name, name);
    EXPECT_EQ(success->client.displayName(), u"Schnell GmbH"_s);
    // Compares the whole model, so a field that the cubit's copy and the stored record disagree on
    // fails here even if no line names it.
    EXPECT_EQ(ClientModel::fromRecord(pb::RecordModel(server.getRecord(u"clients"_s, success->client.id))),
              success->client);

    QJsonObject body;
    // The proxy also records requests that are no client create, so method and path are both
    // checked. Should several match, the last one wins; if none does, the body stays empty and the
    // size check fails.
    for (const auto &request : proxy.requests())
        if (request.method == "POST" && request.path.startsWith("/api/collections/clients/records"))
            body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.size(), 36);
    // These keys must be absent, not null: a null would be written to the record, while a missing
    // key leaves the stored value alone on an update.
    for (const char *never :
         {"lexware_contact_id", "invoice_ninja_client_id", "zaehler", "debitor_nr", "erzeugernummer"})
        EXPECT_FALSE(body.contains(QLatin1StringView(never))) << never;
    int nulls = 0;
    for (auto it = body.begin(); it != body.end(); ++it)
        nulls += it.value().isNull() ? 1 : 0;
    EXPECT_EQ(nulls, 24); // everything left out but the mandate flag
    // The object is not const, so operator[] would insert a missing key as null. That is why the
    // size and the nulls are counted first.
    EXPECT_EQ(body[u"sepa_mandat"_s], QJsonValue(false));
    // An empty ortsteil travels as an empty string and is therefore not among the 24 nulls.
    EXPECT_EQ(body[u"ortsteil"_s], QJsonValue(u""_s));
}

// The await must not throw: the cubit turns the repository's exception into its error state, which
// is where a screen finds it.
TEST(ClientFormCubit, AFailedSaveEndsInTheErrorStateWithTheClientsText)
{
    auto &server = TestServer::shared();
    // An empty auth store means that the request carries no sign-in.
    pb::PbClient signedOut(QUrl(server.url()), std::make_shared<pb::AuthStore>());
    auto cubit = std::make_shared<ClientFormCubit>(std::make_shared<ClientRepository>(signedOut));
    await(cubit->updateClient(u"nosuchclient000"_s, {.name = u"X"_s,
                                                     .companyName = std::nullopt,
                                                     .isCompany = false,
                                                     .street = u"S"_s,
                                                     .postalCode = u"P"_s,
                                                     .city = u"C"_s,
                                                     .ortsteil = u""_s,
                                                     .latitude = 0,
                                                     .longitude = 0,
                                                     .phone = std::nullopt,
                                                     .email = std::nullopt}));
    const auto *error = std::get_if<ClientFormError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    // Just the beginning is compared, because the text goes on with the request's url, which
    // depends on where the test server runs.
    EXPECT_TRUE(error->message.startsWith(u"ClientException: {url: "_s)) << error->message.toStdString();
}

// Runs both outcomes on one cubit. deleteClient returns the server's message when the delete is
// refused and nullopt when it went through, so the caller can show the text without looking at the
// state.
TEST(ClientListCubit, ARefusedDeleteGivesTheServersMessageAndLoadsNothing)
{
    auto &server = TestServer::shared();
    SignedInClient user(u"dispatcher"_s);
    const QString kept =
        idOf(server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Bleibt"_s)})));
    // This site is what blocks the delete of the first client; the second client gets none and can
    // go.
    server.createRecord(u"construction_sites"_s,
                        constructionSiteBody({.nickname = u"Halle 3"_s, .clientId = kept}, true));
    const QString free = idOf(server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Frei"_s)})));

    auto cubit = std::make_shared<ClientListCubit>(std::make_shared<ClientRepository>(*user));
    Trail trail(*cubit);
    const auto refusal = await(cubit->deleteClient(kept));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal,
              u"Der Kunde kann nicht gelöscht werden, solange noch Baustellen auf ihn verweisen."_s);
    // The pointer leads into the cubit's own state, so it has to be read before the next delete
    // replaces that state. The state carries the exception's full text, whereas the return value
    // above is the server's sentence alone.
    const auto *error = std::get_if<ClientListError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.startsWith(u"ClientException:"_s));
    // One single change, straight to the error at index 3: no reload was started after the
    // refusal.
    EXPECT_EQ(trail.kinds, (QList<std::size_t>{3}));

    // A free client goes, and the list reloads without it.
    EXPECT_EQ(await(cubit->deleteClient(free)), std::nullopt);
    const auto *loaded = std::get_if<ClientListLoaded>(&cubit->state());
    ASSERT_NE(loaded, nullptr);
    // Looks for the deleted id instead of comparing the list's size, which records of other tests
    // would change.
    bool listed = false;
    for (const auto &client : loaded->clients)
        listed = listed || client.id == free;
    EXPECT_FALSE(listed);
    EXPECT_EQ(idOf(server.getRecord(u"clients"_s, kept)), kept);
}

// Two clients have sites, and the worker asks for those of one. The earlier site is created first,
// so an answer in order of creation would come out the wrong way round and fail.
TEST(ClientDetailCubit, LoadsOnlyTheClientsSites)
{
    auto &server = TestServer::shared();
    SignedInClient user(u"worker"_s);
    const QString mine = idOf(server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Mein"_s)})));
    const QString other =
        idOf(server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Fremd"_s)})));
    server.createRecord(
        u"construction_sites"_s,
        constructionSiteBody({.nickname = u"Früher"_s, .clientId = mine, .plannedStart = QDate(2024, 1, 1)},
                             true));
    server.createRecord(
        u"construction_sites"_s,
        constructionSiteBody({.nickname = u"Später"_s, .clientId = mine, .plannedStart = QDate(2024, 6, 1)},
                             true));
    server.createRecord(u"construction_sites"_s,
                        constructionSiteBody({.nickname = u"Fremde"_s, .clientId = other}, true));

    auto cubit = std::make_shared<ClientDetailCubit>(std::make_shared<ConstructionSiteRepository>(*user));
    Trail trail(*cubit);
    await(cubit->loadConstructionSites(mine));
    EXPECT_EQ(trail.kinds, (QList<std::size_t>{1, 2}));
    const auto *loaded = std::get_if<ClientDetailLoaded>(&cubit->state());
    ASSERT_NE(loaded, nullptr);
    // Exactly two shows that the other client's site was left out, and it guards the at() calls
    // below, which need both entries.
    ASSERT_EQ(loaded->sites.size(), 2);
    // The later planned start comes first: June 2024 before January 2024.
    EXPECT_EQ(loaded->sites.at(0).nickname, u"Später"_s);
    EXPECT_EQ(loaded->sites.at(1).nickname, u"Früher"_s);
}
