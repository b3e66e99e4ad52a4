// The batch route: all or nothing, the caller's rules and the record API's guards.
#include "server_api.h"
#include "support/weighing_receipt_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::newId;
using servertest::records;
using testsupport::TestServer;

class Batch : public servertest::ServerTest
{
};

// The requests build on each other: the site refers to the client created just before it, and the
// third request changes that same client. This works only if they run in the order given and each
// sees the writes before it.
TEST_F(Batch, WritesInOrderAndAnswersEachRequestInTheRecordApiForm)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto doomed = server.createRecord(u"containers"_s, {{u"identifier"_s, testsupport::unique()}})
                            .value(u"id"_s)
                            .toString();
    // The ids are chosen here because later requests must name records that do not exist when the
    // batch is put together.
    const QString clientId = newId();
    const QString siteId = newId();

    const QJsonArray requests{
        batchRequest(u"POST"_s, records(u"clients"_s),
                     {{u"id"_s, clientId}, {u"name"_s, u"Köhler Bau GmbH"_s}}),
        batchRequest(u"POST"_s, records(u"construction_sites"_s) + u"?expand=client"_s,
                     {{u"id"_s, siteId}, {u"client"_s, clientId}, {u"nickname"_s, u"Lindenau"_s}}),
        batchRequest(u"PATCH"_s, records(u"clients"_s, clientId), {{u"city"_s, u"Leipzig"_s}}),
        batchRequest(u"DELETE"_s, records(u"containers"_s, doomed)),
    };
    const auto answer = batch(server, office.token, requests);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const auto results = answer.json();
    // Stops here if the number of answers is wrong, as the checks below pick them by position.
    ASSERT_EQ(results.toArray().size(), 4);

    const int expectedStatus[] = {200, 200, 200, 204};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(results, u"%1.status"_s.arg(i)).toInt(), expectedStatus[i]) << "request " << i;
    // The first number in such a path is the request's position from zero, so this is the answer
    // to the second request.
    EXPECT_EQ(at(results, u"1.body.id"_s).toString(), siteId);
    EXPECT_EQ(at(results, u"1.body.collectionName"_s).toString(), u"construction_sites"_s);
    // The expand parameter in the request's url takes effect inside a batch too, and it finds the
    // client written by the first request.
    EXPECT_EQ(at(results, u"1.body.expand.client.name"_s).toString(), u"Köhler Bau GmbH"_s);
    EXPECT_EQ(at(results, u"2.body.city"_s).toString(), u"Leipzig"_s);
    // The delete answers 204 and has no record to return, so its body is null.
    EXPECT_TRUE(at(results, u"3.body"_s).isNull());

    EXPECT_EQ(server.getRecord(u"clients"_s, clientId).value(u"city"_s).toString(), u"Leipzig"_s);
    // getRecord gives an empty object for a record that is gone.
    EXPECT_TRUE(server.getRecord(u"containers"_s, doomed).isEmpty());
}

TEST_F(Batch, AFailingRequestLeavesNothingWritten)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto keptId =
        server.createRecord(u"clients"_s, {{u"name"_s, u"Unverändert"_s}}).value(u"id"_s).toString();
    // The record really exists, so its delete below fails because of the rule and not because
    // nothing is found.
    const auto weighingId = server.createRecord(u"weighing_records"_s, {{u"number_plate"_s, u"L-XY 1"_s}})
                                .value(u"id"_s)
                                .toString();
    // The four rounds share this id. Were a round to leave its client behind, the check at the end
    // of that round would find it.
    const QString createdId = newId();

    // each third request fails in another way: missing record, refused by a rule, unknown collection, bad url
    const QList<QJsonObject> failing{
        batchRequest(u"PATCH"_s, records(u"clients"_s, u"fehlt000000000a"_s), {{u"name"_s, u"x"_s}}),
        batchRequest(u"DELETE"_s, records(u"weighing_records"_s, weighingId)),
        batchRequest(u"POST"_s, records(u"gibt_es_nicht"_s), {{u"name"_s, u"x"_s}}),
        batchRequest(u"POST"_s, u"/api/irgendwas"_s, {{u"name"_s, u"x"_s}}),
    };
    for (const auto &third : failing) {
        // The failing request comes last, so a create and an update that are fine by themselves go
        // before it and must not remain.
        const QJsonArray requests{
            batchRequest(u"POST"_s, records(u"clients"_s), {{u"id"_s, createdId}, {u"name"_s, u"Neu"_s}}),
            batchRequest(u"PATCH"_s, records(u"clients"_s, keptId), {{u"name"_s, u"Geändert"_s}}),
            third,
        };
        const auto answer = batch(server, office.token, requests);
        const auto url = third.value(u"url"_s).toString().toStdString();
        // The whole batch answers 400 whatever the third request's own reason is, such as a
        // missing record, which the record API answers with 404.
        EXPECT_EQ(answer.status, 400) << url << ": " << answer.body.toStdString();
        EXPECT_FALSE(answer.object().value(u"message"_s).toString().isEmpty()) << url;
        EXPECT_TRUE(server.getRecord(u"clients"_s, createdId).isEmpty()) << url;
        EXPECT_EQ(server.getRecord(u"clients"_s, keptId).value(u"name"_s).toString(), u"Unverändert"_s)
            << url;
    }
    // The refused delete must not have removed its target either.
    EXPECT_FALSE(server.getRecord(u"weighing_records"_s, weighingId).isEmpty());
}

// The same user body is sent first by a driver and then by an admin, so the caller's role alone
// decides between 400 and 200.
TEST_F(Batch, AppliesTheCallersRules)
{
    auto &server = TestServer::shared();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    const QString email = testsupport::unique(u"neu"_s) + u"@brantel.test"_s;
    const QJsonObject newUser{{u"email"_s, email},
                              {u"role"_s, u"admin"_s},
                              {u"password"_s, u"Kennwort-1234567"_s},
                              {u"passwordConfirm"_s, u"Kennwort-1234567"_s}};
    const auto refused = batch(server, driver.token, {batchRequest(u"POST"_s, records(u"users"_s), newUser)});
    EXPECT_EQ(refused.status, 400) << refused.body.toStdString();
    // The filter contains quotes, an equals sign and an @, which must be encoded to travel in a
    // query: email='a@b' becomes email%3D%27a%40b%27.
    const auto filter = QString::fromUtf8(QUrl::toPercentEncoding(u"email='%1'"_s.arg(email)));
    // Looks the user up by address as the server administrator, since the refused answer carries
    // no id and a driver's view of the list might be limited.
    const auto found = server.admin("GET", records(u"users"_s) + u"?filter="_s + filter);
    EXPECT_EQ(found.object().value(u"totalItems"_s).toInt(), 0) << found.body.toStdString();

    // an office write is refused to a driver as well; an admin may create the user
    const auto offer =
        batch(server, driver.token, {batchRequest(u"POST"_s, records(u"offers"_s), {{u"title"_s, u"x"_s}})});
    EXPECT_EQ(offer.status, 400) << offer.body.toStdString();
    const auto admin = servertest::signInAs(server, u"admin"_s);
    const auto created = batch(server, admin.token, {batchRequest(u"POST"_s, records(u"users"_s), newUser)});
    EXPECT_EQ(created.status, 200) << created.body.toStdString();

    // With an empty token the batch answers 401, while a signed-in caller whose request breaks a
    // rule gets 400.
    const auto anonymous =
        batch(server, QString(), {batchRequest(u"POST"_s, records(u"clients"_s), {{u"name"_s, u"x"_s}})});
    EXPECT_EQ(anonymous.status, 401) << anonymous.body.toStdString();
}

TEST_F(Batch, KeepsTheGuardsOfTheRecordApi)
{
    auto &server = TestServer::shared();
    // This user is an admin despite the variable's name, so the refusals below come from the
    // guards and not from a missing role.
    const auto office = servertest::signInAs(server, u"admin"_s);
    const auto receiptId =
        server
            .createRecord(u"offers"_s, {{u"title"_s, u"Wiegeschein"_s},
                                        {u"weighing_checkout"_s, testsupport::receiptMap()}})
            .value(u"id"_s)
            .toString();

    struct Case {
        QJsonObject request;
        // An empty message means that only the status is checked for that case.
        QString message;
    };
    const QList<Case> cases{
        {batchRequest(u"PATCH"_s, records(u"offers"_s, receiptId), {{u"title"_s, u"geändert"_s}}),
         u"Ein Angebot aus einer Wiegung kann nicht geändert werden."_s},
        {batchRequest(u"DELETE"_s, records(u"offers"_s, receiptId)),
         u"Ein Angebot aus einer Wiegung kann nicht gelöscht werden."_s},
        {batchRequest(u"POST"_s, records(u"app_settings"_s), {{u"scale_ip"_s, u"127.0.0.1"_s}}), QString()},
    };
    for (const auto &c : cases) {
        // Each case is sent as a batch of its own, because one failing request fails the whole
        // batch and would hide the answers to the others.
        const auto answer = batch(server, office.token, {c.request});
        EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
        if (!c.message.isEmpty()) {
            // The guard's own German text must reach the caller at the top level of the batch
            // answer, just as the record API gives it.
            EXPECT_EQ(answer.object().value(u"message"_s).toString(), c.message);
        }
    }
    // The old title shows that the receipt was neither changed nor deleted.
    EXPECT_EQ(server.getRecord(u"offers"_s, receiptId).value(u"title"_s).toString(), u"Wiegeschein"_s);
    EXPECT_EQ(server.admin("GET", records(u"app_settings"_s)).object().value(u"totalItems"_s).toInt(), 1);
}

// The server counts the revision itself: 0 on creation, 1 after the single update, 3 after a batch
// of two.
TEST_F(Batch, RaisesTheWeighingRevisionOnEveryUpdate)
{
    auto &server = TestServer::shared();
    const auto worker = servertest::signInAs(server, u"worker"_s);
    const QString id = newId();
    const auto created = call(server, "POST", records(u"weighing_records"_s),
                              QJsonObject{{u"id"_s, id}, {u"number_plate"_s, u"L-AB 123"_s}}, worker.token);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    EXPECT_EQ(created.object().value(u"revision"_s).toInt(), 0);

    // a revision sent by the client is overwritten, in the record API and in a batch alike
    const QJsonObject body{{u"notes"_s, u"x"_s}, {u"revision"_s, 40}};
    const auto patched = call(server, "PATCH", records(u"weighing_records"_s, id), body, worker.token);
    // The result is 1, neither the 40 that was sent nor 41, so the count goes on from the stored
    // value.
    EXPECT_EQ(patched.object().value(u"revision"_s).toInt(), 1) << patched.body.toStdString();
    // Both requests change the same record, so the second must start from the first one's result:
    // 1 becomes 2, then 3. If both started from the state before the batch, the second would
    // answer 2.
    const auto batched = batch(server, worker.token,
                               {batchRequest(u"PATCH"_s, records(u"weighing_records"_s, id), body),
                                batchRequest(u"PATCH"_s, records(u"weighing_records"_s, id), body)});
    ASSERT_EQ(batched.status, 200) << batched.body.toStdString();
    EXPECT_EQ(at(batched.json(), u"1.body.revision"_s).toInt(), 3);
}
