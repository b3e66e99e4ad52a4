// What a filter, a sort and an expand may name: for every caller but the server's administrator
// only fields and relations the caller may read, through the record API, the batch and realtime
// subscriptions. A filter that joins a collection the caller cannot read would tell its values one
// comparison at a time.
#include "server_api.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::call;
using servertest::messageOf;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

// Sends filters, sorts and expands to a shared test server under different roles and judges from
// the status and message whether each named field or relation was accepted. The first test walks
// the schema the server reports and computes its expectation with readsWhole; the second seeds
// records and runs a table of chosen queries. The last two put the same kinds of names into a
// batched create and a realtime subscription. Refusals go through expectRefused, and accepted
// queries stand beside them to show that the caller decides, not the syntax. The tests share one
// server, so exact counts are narrowed by an id or a unique marker.
class QueryRules : public servertest::ServerTest
{
};

namespace
{

// The role computes the expectation and labels failures; the request itself carries only the
// token, which stays empty for somebody not signed in.
struct Caller {
    QString role; // "anonym" for nobody signed in
    QString token;
};

// Signs each role in once, so that the same five callers serve every relation of the schema walk.
// The server's administrator is left out, because readsWhole does not describe that account.
QList<Caller> everyRole(TestServer &server)
{
    QList<Caller> callers{{u"anonym"_s, {}}};
    for (const QString &role : {u"admin"_s, u"dispatcher"_s, u"driver"_s, u"worker"_s})
        callers.append({role, servertest::signInAs(server, role).token});
    return callers;
}

// Whether a caller of the role reads every record of the collection: nobody reads a locked
// collection or another user's favourites, only the office reads the costings, nobody signed out
// reads anything.
bool readsWhole(const QString &role, const QJsonObject &collection)
{
    const QString name = collection.value(u"name"_s).toString();
    // isNull holds only for a JSON null, so an empty rule does not count as locked. The favourites
    // return false even for the admin role, since each user reads only their own.
    if (role == u"anonym"_s || collection.value(u"listRule"_s).isNull() || name == u"offer_favourites"_s)
        return false;
    if (name == u"offer_costings"_s)
        return role == u"admin"_s || role == u"dispatcher"_s;
    // Any other collection is expected to be readable by every signed-in role. One with a narrower
    // rule needs its own case above, or the schema walk will expect 200 where the server refuses.
    return true;
}

// Values are percent-encoded before they enter the QUrlQuery, because a filter may hold characters
// that separate query items: "a && b" becomes "a%20%26%26%20b" and stays one value. Keys are
// passed as they are.
QString query(const QList<QPair<QString, QString>> &items)
{
    QUrlQuery q;
    for (const auto &[key, value] : items)
        q.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return u"?"_s + q.toString(QUrl::FullyEncoded);
}

// A refusal reveals nothing: 400, the German text, no records.
void expectRefused(const HttpResult &answer, const std::string &what)
{
    EXPECT_EQ(answer.status, 400) << what << ": " << answer.body.toStdString();
    // Only the start of the message is compared, since the name quoted after it differs from query
    // to query.
    EXPECT_TRUE(messageOf(answer).startsWith(u"Die Abfrage nennt „"_s))
        << what << ": " << answer.body.toStdString();
    EXPECT_FALSE(answer.object().contains(u"items"_s)) << what;
}

} // namespace

// Relations come from the live schema, so a newly added relation field is tested without a change
// here, as long as readsWhole gives the right answer for both collections.
TEST_F(QueryRules, EveryBackRelationIsJoinedOnlyByThoseWhoReadItsCollection)
{
    auto &server = TestServer::shared();
    const auto callers = everyRole(server);
    const auto collections =
        server.admin("GET", u"/api/collections?perPage=200"_s).object().value(u"items"_s).toArray();
    // Guards against an empty pass: if the listing failed, the loops below would run zero times
    // and report nothing.
    ASSERT_GT(collections.size(), 20);
    // A relation field names its target by id, and the target may come later in the listing, so
    // the index is complete before the walk begins.
    QHash<QString, QJsonObject> byId;
    for (const auto &c : collections)
        byId.insert(c.toObject().value(u"id"_s).toString(), c.toObject());

    int relations = 0;
    for (const auto &value : collections) {
        const auto source = value.toObject();
        for (const auto &fieldValue : source.value(u"schema"_s).toArray()) {
            const auto field = fieldValue.toObject();
            if (field.value(u"type"_s).toString() != u"relation"_s)
                continue;
            const auto target = byId.value(at(field, u"options.collectionId"_s).toString());
            // An id that is not in the index gives an empty object, whose empty name would lead to
            // a meaningless path.
            ASSERT_FALSE(target.isEmpty());
            ++relations;
            // The field "offer" of "offer_costings" gives "offer_costings_via_offer", a name that
            // is used from the side of "offers". The list request therefore goes to the target
            // collection, not to the source.
            const QString via =
                source.value(u"name"_s).toString() + u"_via_"_s + field.value(u"name"_s).toString();
            const QString list = records(target.value(u"name"_s).toString());
            for (const auto &caller : callers) {
                const std::string what =
                    QString(caller.role + u" on "_s + list + u" by "_s + via).toStdString();
                // One request for each place a name can stand. The leading minus of the sort
                // checks that a direction sign does not hide the name behind it.
                const QList<HttpResult> answers{
                    call(server, "GET", list + query({{u"filter"_s, via + u".id != ''"_s}}), {},
                         caller.token),
                    call(server, "GET", list + query({{u"sort"_s, u"-"_s + via + u".created"_s}}), {},
                         caller.token),
                    call(server, "GET", list + query({{u"expand"_s, via}}), {}, caller.token),
                };
                for (const auto &answer : answers) {
                    // Both sides count: the source supplies the joined values and the target is
                    // the collection being listed. For offer_costings_via_offer on offers, a
                    // dispatcher gets 200, while a driver, who cannot read the costings, gets 400
                    // for all three requests.
                    if (readsWhole(caller.role, source) && readsWhole(caller.role, target))
                        EXPECT_EQ(answer.status, 200) << what << ": " << answer.body.toStdString();
                    else
                        expectRefused(answer, what);
                }
            }
        }
    }
    // A second floor, so that a change in how the schema is reported cannot quietly leave the loop
    // with nothing to test.
    EXPECT_GT(relations, 30);
}

TEST_F(QueryRules, HiddenValuesCannotBeReadThroughFiltersSortsOrExpands)
{
    auto &server = TestServer::shared();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto manager = servertest::signInAs(server, u"admin"_s);
    // The seeded records form a chain: a client, its offer with a costing, and a site whose
    // responsible user is the driver. The refused guesses about them would thus have a real match
    // to betray.
    const QString client = servertest::idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Eva Bauer"_s}}));
    const QString offer = servertest::idOf(
        server.createRecord(u"offers"_s, {{u"title"_s, u"Abbruch Halle"_s}, {u"client"_s, client}}));
    server.createRecord(
        u"offer_costings"_s,
        {{u"offer"_s, offer}, {u"data"_s, QJsonObject{{u"row-1"_s, QJsonObject{{u"unitCost"_s, 7.2}}}}}});
    server.createRecord(
        u"construction_sites"_s,
        {{u"nickname"_s, u"Halle"_s}, {u"client"_s, client}, {u"responsible_user"_s, driver.user.id}});
    // The filter looks for a piece of the costing's JSON text, so it has to repeat the seeded key
    // and number exactly, without a space after the colon.
    const QString costed = u"offer_costings_via_offer.data ~ '\"unitCost\":7.2'"_s;

    struct Case {
        const char *what;
        QString token;
        QString path;
        int status; // 400: refused; 200 with `total` records
        // Stays at -1 where only the status matters, which switches off the count check below.
        int total = -1;
    };
    const QString offers = records(u"offers"_s);
    const QString users = records(u"users"_s);
    const QString sites = records(u"construction_sites"_s);
    // The same costing filter is refused for the driver but finds one offer for the office and the
    // server's administrator. Other entries try to slip a name past the check: after an escaped
    // quote, directly behind a number, or as the second sort key. The driver may sort sites by
    // responsible_user.name but not filter by responsible_user.email, so the decision falls on the
    // field and not just on the relation.
    const QList<Case> cases{
        {"a driver guesses a costing", driver.token, offers + query({{u"filter"_s, costed}}), 400},
        {"the office filters by its costing", office.token,
         offers + query({{u"filter"_s, costed + u" && id = '"_s + offer + u"'"_s}}), 200, 1},
        {"the server's administrator", server.adminToken(),
         offers + query({{u"filter"_s, costed + u" && id = '"_s + offer + u"'"_s}}), 200, 1},
        {"a driver joins the costings by name", driver.token,
         offers + query({{u"filter"_s, u"@collection.offer_costings.offer = id"_s}}), 400},
        {"a join hidden behind a quoted text and a number", driver.token,
         offers + query({{u"filter"_s, u"title = 'a\\'b' || 1.offer_costings_via_offer.id != ''"_s}}), 400},
        {"a join hidden in a second sort key", driver.token,
         offers + query({{u"sort"_s, u"title,-offer_costings_via_offer.data"_s}}), 400},
        {"a driver expands one offer's costing", driver.token,
         offers + u"/"_s + offer + query({{u"expand"_s, u"offer_costings_via_offer"_s}}), 400},
        {"a driver sorts users by e-mail", driver.token, users + query({{u"sort"_s, u"email"_s}}), 400},
        {"a driver filters users by e-mail", driver.token,
         users + query({{u"filter"_s, u"email ~ '"_s + driver.user.email.left(3) + u"'"_s}}), 400},
        {"a driver filters sites by their responsible's e-mail", driver.token,
         sites + query({{u"filter"_s, u"responsible_user.email ~ '@'"_s}}), 400},
        {"a driver reads sign-in codes through the users", driver.token,
         users + query({{u"filter"_s, u"otp_codes_via_user.attempts >= 0"_s}}), 400},
        {"the office reads another's favourites through the users", office.token,
         users + query({{u"filter"_s, u"offer_favourites_via_user.source ~ 'articles'"_s}}), 400},
        {"a driver goes on from their own account", driver.token,
         users + query({{u"filter"_s, u"@request.auth.avatar.x = 1"_s}}), 400},
        {"an unknown name", driver.token, offers + query({{u"filter"_s, u"secret_field = 1"_s}}), 400},
        {"a manager sorts users by e-mail", manager.token,
         users + query({{u"sort"_s, u"email"_s}, {u"filter"_s, u"id = '"_s + driver.user.id + u"'"_s}}), 200,
         1},
        {"a manager filters sites by their responsible's e-mail", manager.token,
         sites + query({{u"filter"_s, u"responsible_user.email = '"_s + driver.user.email + u"'"_s}}), 200},
        {"a driver's own filter on readable fields", driver.token,
         sites + query({{u"filter"_s,
                         u"responsible_user = '"_s + driver.user.id + u"' && client.name = 'Eva Bauer'"_s},
                        {u"sort"_s, u"-created,responsible_user.name"_s},
                        {u"expand"_s, u"client,responsible_user"_s}}),
         200},
        {"a driver reads the offers of a client's sites", driver.token,
         records(u"clients"_s) +
             query({{u"filter"_s, u"id = '"_s + client + u"' && offers_via_client.title ~ 'Halle'"_s},
                    {u"expand"_s, u"construction_sites_via_client.responsible_user"_s}}),
         200},
    };
    for (const auto &c : cases) {
        const auto answer = call(server, "GET", c.path, {}, c.token);
        if (c.status == 400) {
            expectRefused(answer, c.what);
            continue;
        }
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.toStdString();
        if (c.total >= 0) {
            // A missing totalItems reads as -1 and so cannot pass for the expected count.
            EXPECT_EQ(answer.object().value(u"totalItems"_s).toInt(-1), c.total) << c.what;
        }
    }
}

TEST_F(QueryRules, TheBatchExpandsOnlyWhatTheCallerMayRead)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    // Both attempts use this one title, so the count has to be 0 after the refused create and 1
    // after the allowed one.
    const QString marker = testsupport::unique(u"Stapel"_s);
    // The expand belongs to the URL of the inner request, not to the batch call around it. It is
    // appended unencoded, which works because the relation names consist of letters and
    // underscores.
    const auto create = [&](const QString &expand) {
        return servertest::batch(
            server, office.token,
            {servertest::batchRequest(u"POST"_s, records(u"offers"_s) + u"?expand="_s + expand,
                                      {{u"title"_s, marker}})});
    };
    expectRefused(create(u"weighing_bills_via_offer"_s), "the bills of an offer");
    // A refused expand must also undo the create it came with, even though the new offer itself
    // was valid.
    EXPECT_EQ(servertest::count(server, u"offers"_s, u"title = '%1'"_s.arg(marker)), 0);
    const auto allowed = create(u"offer_costings_via_offer"_s);
    EXPECT_EQ(allowed.status, 200) << allowed.body.toStdString();
    EXPECT_EQ(servertest::count(server, u"offers"_s, u"title = '%1'"_s.arg(marker)), 1);
}

TEST_F(QueryRules, ARealtimeSubscriptionFiltersOnlyByWhatTheCallerMayRead)
{
    auto &server = TestServer::shared();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The stream is opened first because a subscription request has to name its client id. It
    // stays in scope until the test ends, so the connection outlives the requests.
    servertest::RealtimeStream stream(server);
    const QString clientId = stream.clientId;
    ASSERT_FALSE(clientId.isEmpty()) << stream.events.constData();

    const auto subscribe = [&](const QJsonObject &options) {
        // The options travel as JSON inside the topic text, so they are percent-encoded to keep
        // their quotes and braces from breaking up the topic.
        const QString topic = u"offers/*?options="_s +
                              QString::fromUtf8(QUrl::toPercentEncoding(servertest::jsonText(options)));
        return call(server, "POST", u"/api/realtime"_s,
                    QJsonObject{{u"clientId"_s, clientId}, {u"subscriptions"_s, QJsonArray{topic}}},
                    driver.token);
    };
    // No costing is created in this test: the refusal has to come from the name alone, not from a
    // matching record.
    const auto costing = QJsonObject{{u"filter"_s, u"offer_costings_via_offer.data ~ '7.2'"_s}};
    expectRefused(subscribe({{u"query"_s, costing}}), "a filter by the costings");
    expectRefused(subscribe({{u"query"_s, QJsonObject{{u"expand"_s, u"offer_costings_via_offer"_s}}}}),
                  "an expand of the costings");
    // A readable filter in the same form is accepted, which shows that the refusals above were not
    // caused by the options format. Success is 204, an answer without a body.
    const auto readable = subscribe({{u"query"_s, QJsonObject{{u"filter"_s, u"title ~ 'Halle'"_s}}}});
    EXPECT_EQ(readable.status, 204) << readable.body.toStdString();
}
