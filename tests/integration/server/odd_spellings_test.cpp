// Requests whose spelling the server reads otherwise than a first look would: a body on a method
// that takes none, a comment or a stray character in a filter, realtime options with keys of another
// case or given twice, a decoy key beside the administrator's identity, and X-Forwarded-For in more
// than one line. Each is refused, or read as the server reads it, and reveals or writes nothing.
#include "server_api.h"
#include "support/wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using servertest::adminValue;
using servertest::call;
using servertest::count;
using servertest::messageOf;
using servertest::rawCall;
using servertest::RawRequest;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

// Sends hand-spelled requests to a running record server and checks the status, the message and
// whether stored data shows in the answer. The tests for bodies, filters and realtime options use
// the shared server and make the users and records they need there. The two sign-in throttle tests
// each start a private server, so the failures they pile up stay with it. Their requests go
// through adminSignIn, which fixes path and content type and leaves source address, body and
// forwarded lines to the test. Refusals are paired with an accepted request, so that a server
// refusing everything would fail too.
class OddSpellings : public servertest::ServerTest
{
};

namespace
{

// Makes the whole filter one query value: '&', '=', quotes and line breaks are escaped as well, so
// "a = 1" becomes "a%20%3D%201" and '&&' cannot end the parameter.
QString encoded(const QString &text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

RawRequest adminSignIn(const QUrl &url, const QString &from, const QByteArray &body,
                       const QList<QByteArray> &forwarded = {})
{
    // Each entry of forwarded becomes a header line of its own, in list order; an entry with a
    // comma stays one line with two addresses. QNetworkRequest::setRawHeader replaces an earlier
    // value of the same name, so repeated lines need the raw request.
    QList<QByteArray> headers{"Content-Type: application/json"};
    for (const QByteArray &line : forwarded)
        headers.append("X-Forwarded-For: " + line);
    return rawCall(url, from, "POST", u"/api/admins/auth-with-password"_s, headers, body);
}

} // namespace

// Runs six method and path pairs, each without and with a driver's token and each with a declared
// length and in chunks: 24 requests. The same 400 for nobody and for a driver shows that neither
// the route nor its permissions decide the answer.
TEST_F(OddSpellings, ABodyOnGetHeadOptionsOrDeleteIsRefusedBeforeAnyRoute)
{
    auto &server = TestServer::shared();
    const QUrl url(server.url());
    const auto driver = servertest::signInAs(server, u"driver"_s);
    const QString client =
        servertest::idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Bleibt GmbH"_s}}));
    const QByteArray body = "{\"filter\":\"" + QByteArray(64 * 1024, 'x') + "\"}";

    struct Case {
        QByteArray method;
        QString path;
    };
    const QList<Case> table{
        {"GET", records(u"clients"_s)},     {"GET", records(u"clients"_s, client)},
        {"GET", u"/api/realtime"_s},        {"HEAD", records(u"clients"_s)},
        {"OPTIONS", records(u"clients"_s)}, {"DELETE", records(u"clients"_s, client)},
    };
    for (const auto &c : table) {
        for (const QString &token : {QString(), driver.token}) {
            // Asks the server to end the connection after its answer, so body bytes it left unread
            // cannot be taken for a further request.
            QList<QByteArray> headers{"Content-Type: application/json", "Connection: close"};
            if (!token.isEmpty())
                headers.append("Authorization: " + token.toUtf8());
            for (const bool chunked : {false, true}) {
                // The last argument is the body's size, or -1 when the body goes out in chunks and
                // has no length declared beforehand.
                RawRequest request(url, u"127.0.0.1"_s, c.method, c.path, headers,
                                   chunked ? -1 : body.size());
                // A chunk is its size in hexadecimal, a line break, the data and a line break; the
                // chunk of size 0 ends the body. Here 65,536 filler bytes and 13 bytes of JSON
                // around them make 65,549, sent as "1000d".
                request.send(chunked ? QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n"
                                     : body);
                const std::string what = QByteArray(c.method + ' ').toStdString() + c.path.toStdString() +
                                         (chunked ? " chunked" : "") +
                                         (token.isEmpty() ? " nobody" : " driver");
                EXPECT_EQ(request.status(), 400) << what << ": " << request.reply.left(300).constData();
                // Looks for the client's name in the body, so a leaked record is noticed apart
                // from the status.
                EXPECT_FALSE(request.body().contains("Bleibt")) << what;
            }
        }
    }
    // The table also sends a DELETE for this client; reading its name back shows that none was
    // carried out.
    EXPECT_EQ(server.getRecord(u"clients"_s, client).value(u"name"_s).toString(), u"Bleibt GmbH"_s);
    // without a body they answer as before
    EXPECT_EQ(call(server, "GET", records(u"clients"_s, client), {}, driver.token).status, 200);
}

TEST_F(OddSpellings, AFilterWithACommentOrAStrayCharacterIsRefused)
{
    auto &server = TestServer::shared();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The title is unique, so the counts of 1 below can come from this test's offer alone.
    const QString title = testsupport::unique(u"Halle"_s);
    const QString offer = servertest::idOf(server.createRecord(u"offers"_s, {{u"title"_s, title}}));
    server.createRecord(
        u"offer_costings"_s,
        {{u"offer"_s, offer}, {u"data"_s, QJsonObject{{u"row-1"_s, QJsonObject{{u"unitCost"_s, 7.25}}}}}});
    const auto list = [&](const QString &filter, const QString &token) {
        return call(server, "GET", records(u"offers"_s) + u"?filter="_s + encoded(filter), {}, token);
    };
    // the costings' back-relation, hidden behind a comment the server skips and a quote in it
    const QString hidden = u"title = '%1' //'\n&& offer_costings_via_offer.data ~ \"7.25\" //'"_s.arg(title);
    // In the first filter the quote inside the comment seems to open a text that ends at the last
    // quote, so the costings clause looks quoted. A reader that skips comments evaluates the
    // clause instead, and whether the offer is listed would then tell the driver if 7.25 occurs in
    // its costings.
    const QList<QString> table{
        hidden,
        u"title = '%1' // nothing"_s.arg(title),
        u"title = '%1' /"_s.arg(title),
        u"title = '%1' \\"_s.arg(title),
        u"title = '%1'; id != ''"_s.arg(title),
        u"title = '%1', id != ''"_s.arg(title),
        u"title = $1"_s,
        u"titlé = '%1'"_s.arg(title),
        u"title = '%1' && {id} != ''"_s.arg(title),
    };
    for (const QString &filter : table) {
        const auto answer = list(filter, driver.token);
        EXPECT_EQ(answer.status, 400) << filter.toStdString() << ": " << answer.body.toStdString();
        EXPECT_TRUE(
            messageOf(answer).startsWith(u"Die Abfrage enthält ein Zeichen, das hier nicht erlaubt ist"_s))
            << filter.toStdString() << ": " << answer.body.toStdString();
        EXPECT_FALSE(answer.object().contains(u"items"_s)) << filter.toStdString();
    }
    // slashes inside a quoted text are text; the administrator's filters are not checked
    const auto quoted =
        list(u"title = '%1' || title = 'https://beispiel.de//pfad'"_s.arg(title), driver.token);
    EXPECT_EQ(quoted.status, 200) << quoted.body.toStdString();
    EXPECT_EQ(quoted.object().value(u"totalItems"_s).toInt(), 1);
    const auto byAdmin = server.admin("GET", records(u"offers"_s) + u"?filter="_s + encoded(hidden));
    EXPECT_EQ(byAdmin.status, 200) << byAdmin.body.toStdString();
    // The administrator's match needs both the title and the 7.25 in the costings, so the server
    // does evaluate the clause after the comment. The driver's 400 is therefore a refusal, not a
    // syntax error.
    EXPECT_EQ(byAdmin.object().value(u"totalItems"_s).toInt(), 1);
}

TEST_F(OddSpellings, RealtimeOptionsAreTakenOnlyInTheSpellingTheServerKnows)
{
    auto &server = TestServer::shared();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The client id belongs to this open stream and every subscription below names it, so the
    // object has to live until the last call.
    servertest::RealtimeStream stream(server);
    const QString clientId = stream.clientId;
    ASSERT_FALSE(clientId.isEmpty()) << stream.events.constData();
    // The options travel percent-encoded inside the topic. They are passed as bytes because a
    // QJsonObject keeps one value per key and could not hold the doubled ones.
    const auto subscribe = [&](const QByteArray &options) {
        const QString topic = u"offers/*?options="_s + QString::fromUtf8(QUrl::toPercentEncoding(options));
        return call(server, "POST", u"/api/realtime"_s,
                    QJsonObject{{u"clientId"_s, clientId}, {u"subscriptions"_s, QJsonArray{topic}}},
                    driver.token);
    };

    const QByteArray costings = "\"offer_costings_via_offer.data ~ '7.2'\"";
    // Where a key is given twice, the harmless filter comes first and the costings filter second:
    // a check that reads the first value while the server uses the last would let it through. The
    // correctly spelled costings filter and expand are refused too, so spelling is not the only
    // ground.
    const QList<QByteArray> table{
        "{\"Query\":{\"filter\":" + costings + "}}",
        "{\"QUERY\":{\"filter\":" + costings + "}}",
        "{\"query\":{\"filter\":\"title ~ 'x'\"},\"query\":{\"filter\":" + costings + "}}",
        "{\"query\":{\"filter\":\"title ~ 'x'\",\"filter\":" + costings + "}}",
        "{\"query\":{\"FILTER\":" + costings + "}}",
        "{\"query\":{\"page\":\"2\"}}",
        "{\"query\":{\"filter\":\"id != '' //'\\n&& offer_costings_via_offer.data ~ '7.25' //'\"}}",
        "{\"query\":{\"filter\":" + costings + "}}",
        "{\"query\":{\"expand\":\"offer_costings_via_offer\"}}",
        "{\"headerS\":{}}",
        "{\"query\":{\"filter\":1}}",
        "{\"query\":{\"filter\":\"title ~ 'x'\"}} x",
    };
    for (const QByteArray &options : table) {
        const auto answer = subscribe(options);
        EXPECT_EQ(answer.status, 400) << options.constData() << ": " << answer.body.toStdString();
    }
    const auto readable =
        subscribe("{\"query\":{\"filter\":\"title ~ 'Halle'\",\"expand\":\"client\",\"fields\":\"id,title\","
                  "\"sort\":\"-created\"},\"headers\":{}}");
    // Takes the same topic, token and stream with the known keys in their exact spelling, so the
    // refusals above stem from the options.
    EXPECT_EQ(readable.status, 204) << readable.body.toStdString();
}

TEST_F(OddSpellings, TheAdministratorsThrottleCountsTheIdentityTheServerChecks)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QUrl url(server.url());
    const QByteArray email = adminValue(server, "E-Mail").toUtf8();
    const QByteArray password = adminValue(server, "Passwort").toUtf8();
    ASSERT_FALSE(password.isEmpty());
    const QByteArray right = "{\"identity\":\"" + email + "\",\"password\":\"" + password + "\"}";
    // Shows that address and password are right before the guesses begin; the 429 at the end can
    // then only come from the throttle.
    ASSERT_EQ(adminSignIn(url, u"127.0.5.1"_s, right).status(), 200);

    // wrong guesses at the administrator behind a decoy identity, each from another address: every
    // one counts against the administrator, whose own right password is then refused
    const QByteArray wrong = "\"password\":\"falsch\"";
    const QList<QByteArray> table{
        "{\"identity\":\"lockvogel@brantel.test\",\"IDENTITY\":\"" + email + "\"," + wrong + "}",
        "{\"identity\":\"lockvogel@brantel.test\",\"Identity\":\"" + email + "\"," + wrong + "}",
        "{\"identity\":\"lockvogel@brantel.test\",\"identity\":\"" + email + "\"," + wrong + "}",
        "{\"IDENTITY\":\"" + email + "\"," + wrong + "}",
        "{\"iDeNtItY\":\"" + email + "\",\"password\":\"" + password + "\",\"PASSWORD\":\"falsch\"}",
    };
    int guess = 0;
    // Two rounds of five bodies make ten failures, each from a new source address. Even the tenth
    // is still answered 400, so the limit is not reached before it. The last body holds the right
    // password followed by a wrong one under another case, and must fail as well.
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray &body : table) {
            auto answer = adminSignIn(url, u"127.0.6.%1"_s.arg(++guess), body);
            EXPECT_EQ(answer.status(), 400) << body.constData() << ": " << answer.reply.constData();
        }
    }
    // Uses an address without any failure and the right password, so the refusal can only hang on
    // the identity.
    auto refused = adminSignIn(url, u"127.0.7.1"_s, right);
    EXPECT_EQ(refused.status(), 429) << refused.reply.constData();
    EXPECT_EQ(refused.message(), u"Zu viele fehlgeschlagene Anmeldungen. Bitte später erneut versuchen."_s);
}

TEST_F(OddSpellings, TheAddressBehindTheProxyIsTheLastEntryOfEveryForwardedLine)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QUrl url(server.url());
    // Every call names another identity but comes from the same local address, so the failures add
    // up only under the forwarded address.
    const auto guess = [&](int i, const QList<QByteArray> &forwarded) {
        const QByteArray body =
            "{\"identity\":\"rate" + QByteArray::number(i) + "@brantel.test\",\"password\":\"falsch\"}";
        return adminSignIn(url, u"127.0.0.1"_s, body, forwarded).status();
    };
    // the client writes a line of its own first; the proxy adds its line with the client's address
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(guess(i, {"10.0.0." + QByteArray::number(i), "192.0.2.50"}), 400) << i;
    // The twenty failures above share the last line's address, while their first lines all differ;
    // the next attempt from that address is refused.
    EXPECT_EQ(guess(20, {"192.0.2.50"}), 429);
    // The first line ends in an address without failures, yet the refusal stays: the later line
    // decides.
    EXPECT_EQ(guess(21, {"10.9.9.9, 192.0.2.51", "192.0.2.50"}), 429);
    // Here the exhausted address stands in the first line and a fresh one in the last, so the
    // attempt is judged as the fresh address's.
    EXPECT_EQ(guess(22, {"192.0.2.50", "192.0.2.51"}), 400);
    EXPECT_EQ(guess(23, {"192.0.2.50", "10.0.0.1, 192.0.2.52"}), 400);
}
