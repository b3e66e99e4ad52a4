/*
 * Checks the client repository against the test server: the order and paging of the full list,
 * updates that send part of a record, and deletes that the server refuses while other records
 * point to the client. Bodies are built by the same form functions the app uses, and failures are
 * turned into plain status numbers so that they can be compared. The refusal is tried both through
 * the repository and through a batch, since the two reach the server by different requests.
 */
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/shared/data/models/offer_model.h"
#include "support/recording_proxy.h"
#include "support/seed_clients.h"
#include "support/signed_in_client.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Fields not named here keep the defaults of ClientFormValues. A test that needs the values again
// for an update takes them from here; the others go through clientBody().
ClientFormValues clientValues(const QString &name)
{
    return {.name = name,
            .street = u"Ring"_s,
            .postalCode = u"04109"_s,
            .city = u"Leipzig"_s,
            .latitude = 51.3,
            .longitude = 12.37};
}

QJsonObject clientBody(const QString &name)
{
    return clientFormBody(clientValues(name));
}

QJsonObject siteBody(const QString &nickname, const QString &clientId)
{
    return constructionSiteBody({.nickname = nickname, .clientId = clientId}, true);
}

// Turns a call's outcome into a number: 0 when nothing was thrown, otherwise the status of the
// ClientException. Other exceptions pass through and fail the test. The message is written on
// failure alone, so after a success it still holds what the caller put in.
int statusOf(const std::function<void()> &call, QString *message = nullptr)
{
    try {
        call();
    } catch (const pb::ClientException &error) {
        if (message)
            *message = error.serverMessage();
        return error.statusCode();
    }
    return 0;
}

} // namespace

// The shared server may hold any number of other clients, so the test looks up the places of its
// own two and compares those.
TEST(ClientRepository, ReadsEveryClientNewestFirstInPagesOfAThousand)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    ClientRepository repository(*office);

    const auto older = await(repository.create(clientBody(unique(u"Alt"_s))));
    const auto newer = await(repository.create(clientBody(unique(u"Neu"_s))));
    const auto all = await(repository.getAll());
    // -1 stands for not found. Both are asserted to be at least 0 before the comparison, because a
    // missing newer client at -1 would otherwise pass as standing before the older one.
    qsizetype olderAt = -1, newerAt = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].id == older.id)
            olderAt = i;
        if (all[i].id == newer.id)
            newerAt = i;
    }
    ASSERT_GE(olderAt, 0);
    ASSERT_GE(newerAt, 0);
    EXPECT_LT(newerAt, olderAt);

    // getAll() was the latest call, so the last recorded request belongs to it. It has to be taken
    // before getById() adds another.
    const RecordedRequest last = proxy.requests().last();
    // The recorded path includes the query string, so it is parsed as a URL first to get at the
    // parameters.
    const QUrlQuery query(QUrl(QString::fromUtf8(last.path)));
    EXPECT_EQ(query.queryItemValue(u"perPage"_s, QUrl::FullyDecoded), u"1000"_s);
    EXPECT_EQ(query.queryItemValue(u"sort"_s, QUrl::FullyDecoded), u"-created"_s);
    // the first page is counted (it tells how many pages may travel at once), so no skipTotal here
    EXPECT_FALSE(query.hasQueryItem(u"expand"_s));

    const auto fetched = await(repository.getById(newer.id));
    EXPECT_EQ(fetched, newer);
    // An empty id has to be refused before anything is sent, which the unchanged number of
    // requests proves.
    const auto before = proxy.requests().size();
    EXPECT_ANY_THROW(await(repository.getById(QString())));
    EXPECT_EQ(proxy.requests().size(), before);
}

// The record is created with two keys that the form body lacks, the debtor number 4711 and the
// contact id LX-1. The form body then changes the city, and both must come back as they were. They
// would be lost if the form sent them as null.
TEST(ClientRepository, UpdateKeepsTheKeysItLeavesOut)
{
    SignedInClient office(u"dispatcher"_s);
    ClientRepository repository(*office);
    auto values = clientValues(unique(u"Kunde"_s));
    const auto created = await(repository.create(importedClientBody(values, u"LX-1"_s, 4711)));
    values.city = u"Halle"_s;
    const auto updated = await(repository.update(created.id, clientFormBody(values)));
    EXPECT_EQ(updated.city, u"Halle"_s);
    EXPECT_EQ(updated.debitorNr, 4711);
    EXPECT_EQ(updated.lexwareContactId, u"LX-1"_s);
}

// The client is referenced from two collections, a site and an offer, so the message has to name
// both kinds.
TEST(ClientRepository, DeleteIsRefusedWhileRecordsPointToTheClient)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s);
    ClientRepository clients(*office);
    ConstructionSiteRepository sites(*office);

    const auto referenced = await(clients.create(clientBody(unique(u"Mit Baustelle"_s))));
    const auto site = await(sites.create(siteBody(u"Baugrube"_s, referenced.id)));
    server.createRecord(u"offers"_s, offerBody({.client = referenced.id, .title = u"Angebot"_s}));

    QString message;
    // The status alone would also fit a malformed request, so the message is checked as well.
    EXPECT_EQ(statusOf([&] { await(clients.remove(referenced.id)); }, &message), 400);
    EXPECT_TRUE(message.startsWith(u"Der Kunde kann nicht gelöscht werden"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"Baustellen"_s));
    EXPECT_TRUE(message.contains(u"Angebote"_s));
    // nothing was cut: the site still points to the client
    EXPECT_EQ(
        ConstructionSiteModel::fromRecord(pb::RecordModel(server.getRecord(u"construction_sites"_s, site.id)))
            .clientId,
        referenced.id);

    const auto free = await(clients.create(clientBody(unique(u"Ohne Bezug"_s))));
    EXPECT_EQ(statusOf([&] { await(clients.remove(free.id)); }), 0);
    // The 0 above says that the delete was accepted; the 404 here shows that the record is really
    // gone.
    EXPECT_EQ(statusOf([&] { await(clients.getById(free.id)); }), 404);
}

TEST(ClientRepository, BatchDeleteOfAReferencedClientIsRefusedToo)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s);
    // The temporary repository lives until the end of the full expression, and so until await()
    // has returned.
    const auto client = await(ClientRepository(*office).create(clientBody(unique(u"Stapel"_s))));
    await(ConstructionSiteRepository(*office).create(siteBody(u"Hof"_s, client.id)));

    auto batch = office->createBatch();
    // This only queues the delete. The request goes out with send(), which is why send() is the
    // call that is wrapped.
    batch.remove(u"clients"_s, client.id);
    EXPECT_EQ(statusOf([&] { await(batch.send()); }), 400);
    EXPECT_EQ(idOf(server.getRecord(u"clients"_s, client.id)), client.id);
}
