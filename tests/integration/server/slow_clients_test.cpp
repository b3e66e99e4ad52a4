// Clients that send their body a byte every few seconds, as an attacker holds a server with idle
// connections: a body from nobody signed in is refused before it takes anything (except on the
// sign-in routes), a body holds only what has arrived, one address holds at most half of the body
// budget, and a body that does not keep arriving is cut with 408. Meanwhile the office signs in by
// code and saves as usual. Every connection goes to loopback, and every loop ends by itself.
#include "server_api.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using servertest::count;
using servertest::RawRequest;
using servertest::records;

class SlowClients : public servertest::ServerTest
{
};

namespace
{

constexpr qint64 MB = 1024 * 1024;
const QString slowText = u"Die Anfrage kam zu langsam beim Server an. Bitte erneut versuchen."_s;
const QString signInFirst = u"Bitte zuerst anmelden."_s;

QList<QByteArray> jsonHeaders(const QString &token = {})
{
    QList<QByteArray> headers{"Content-Type: application/json"};
    if (!token.isEmpty())
        headers.append("Authorization: " + token.toUtf8());
    return headers;
}

// A code request for nobody, whole at once: 404 while the address has room, 503 once it has none.
int probe(const QUrl &url, const QString &from)
{
    return servertest::rawCall(url, from, "POST", u"/api/collections/users/request-otp"_s, jsonHeaders(),
                               "{\"email\":\"niemand@brantel.test\"}")
        .status();
}

} // namespace

TEST_F(SlowClients, SlowBodiesHoldNothingAndAreCutWhileTheOfficeSignsInAndSaves)
{
    // a short time for a body, so that the test is quick (the default is checked below)
    testsupport::PrivateServer server({u"BODY_TIMEOUT_SECONDS=8"_s});
    ASSERT_TRUE(server.ok());
    const QUrl url(server.url());
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto honest = server.createUser(u"dispatcher"_s);
    const QByteArray marker = testsupport::unique(u"Langsam"_s).toUtf8();

    struct Slow {
        const char *what;
        QString path;
        bool signedIn;
        QByteArray type;
        qint64 declared; // negative: chunked
        QByteArray start;
        int copies;
        int status;
    };
    const QList<Slow> table{
        {"a 16 MB create of an offer from nobody", records(u"offers"_s), false,
         "multipart/form-data; boundary=grenze", 16 * MB, "--grenze\r\n", 1, 401},
        {"a client create from nobody", records(u"clients"_s), false, "application/json", 1000,
         "{\"name\":\"" + marker, 1, 401},
        {"a batch from nobody", u"/api/batch"_s, false, "application/json", 1000, "{\"requests\":[", 1, 401},
        {"code requests of 1000 bytes from nobody", u"/api/collections/users/request-otp"_s, false,
         "application/json", 1000, "{\"email\":\"", 40, 408},
        {"a chunked code request from nobody", u"/api/collections/users/request-otp"_s, false,
         "application/json", -1, "{\"email\":\"", 1, 408},
        {"an administrator's sign-in from nobody", u"/api/admins/auth-with-password"_s, false,
         "application/json", 2000, "{\"identity\":\"", 1, 408},
        {"a 16 MB create of an offer, signed in", records(u"offers"_s), true, "application/json", 16 * MB,
         "{\"title\":\"" + marker, 1, 408},
        {"a client create, signed in", records(u"clients"_s), true, "application/json", 4000,
         "{\"name\":\"" + marker, 1, 408},
        {"a batch, signed in", u"/api/batch"_s, true, "application/json", 16 * MB,
         "{\"requests\":[{\"method\":\"POST\",\"url\":\"/api/collections/clients/"
         "records\",\"body\":{\"name\":\"" +
             marker,
         1, 408},
    };
    struct Open {
        const Slow *slow;
        std::unique_ptr<RawRequest> request;
    };
    std::vector<Open> open;
    for (const auto &slow : table) {
        for (int i = 0; i < slow.copies; ++i) {
            QList<QByteArray> headers{"Content-Type: " + slow.type};
            if (slow.signedIn)
                headers.append("Authorization: " + office.token.toUtf8());
            auto request =
                std::make_unique<RawRequest>(url, u"127.0.0.9"_s, "POST", slow.path, headers, slow.declared);
            const QByteArray start =
                slow.declared < 0 ? QByteArray::number(slow.start.size(), 16) + "\r\n" + slow.start + "\r\n"
                                  : slow.start;
            request->send(start);
            open.push_back({&slow, std::move(request)});
        }
    }
    ASSERT_GE(open.size(), 41u);
    const auto trickle = [&] {
        for (auto &o : open)
            if (!o.request->answered())
                o.request->send(o.slow->declared < 0 ? QByteArray("1\r\nx\r\n") : QByteArray("x"));
    };

    // with every slow connection open, the office signs in by code and saves as usual
    QElapsedTimer clock;
    clock.start();
    const auto asked = servertest::requestOtp(server, honest.email);
    ASSERT_EQ(asked.status, 200) << asked.body.toStdString();
    const auto signedIn = servertest::authWithOtp(server, asked.object().value(u"otpId"_s).toString(),
                                                  server.readOtp(honest.email));
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    const QString token = signedIn.object().value(u"token"_s).toString();
    const auto saved = servertest::call(server, "POST", records(u"clients"_s),
                                        QJsonObject{{u"name"_s, u"Ehrlich GmbH"_s}}, token);
    EXPECT_EQ(saved.status, 200) << saved.body.toStdString();
    const auto batched = servertest::batch(
        server, token,
        {servertest::batchRequest(u"POST"_s, records(u"clients"_s), {{u"name"_s, u"Ehrlich im Stapel"_s}})});
    EXPECT_EQ(batched.status, 200) << batched.body.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    trickle();
    for (auto &o : open) {
        if (o.slow->status == 408) {
            EXPECT_FALSE(o.request->answered()) << o.slow->what << " was answered while it still came";
        }
    }

    // a byte every two seconds: each is cut once its time is up, and none waits for the server's 10 minutes
    QElapsedTimer cut;
    cut.start();
    const auto allAnswered = [&] {
        for (auto &o : open)
            if (!o.request->answered())
                return false;
        return true;
    };
    while (!allAnswered() && cut.elapsed() < 30000) {
        trickle();
        testsupport::waitFor([&] { return allAnswered(); }, 2000);
    }
    for (auto &o : open) {
        EXPECT_EQ(o.request->status(), o.slow->status)
            << o.slow->what << ": " << o.request->reply.constData();
        EXPECT_EQ(o.request->message(), o.slow->status == 408 ? slowText : signInFirst) << o.slow->what;
    }
    EXPECT_EQ(count(server, u"clients"_s, u"name ~ '%1'"_s.arg(QString::fromUtf8(marker))), 0);
    EXPECT_EQ(count(server, u"offers"_s, u"title ~ '%1'"_s.arg(QString::fromUtf8(marker))), 0);
    EXPECT_EQ(count(server, u"clients"_s, u"name ~ 'Ehrlich'"_s), 2);
}

TEST_F(SlowClients, OneAddressHoldsAtMostHalfTheBudget)
{
    testsupport::PrivateServer server({u"BODY_BUDGET_MB=8"_s, u"BODY_TIMEOUT_SECONDS=60"_s});
    ASSERT_TRUE(server.ok());
    const QUrl url(server.url());
    const QString greedy = u"127.0.0.21"_s;
    ASSERT_EQ(probe(url, greedy), 404);

    // slow code requests from one address, each holding its bit of the budget, until the address has
    // no room left: then its next request is refused, while another address is served as before
    std::vector<std::unique_ptr<RawRequest>> held;
    bool full = false;
    while (!full && held.size() < 300) {
        auto request = std::make_unique<RawRequest>(
            url, greedy, "POST", u"/api/collections/users/request-otp"_s, jsonHeaders(), 1000);
        request->send("{\"email\":\"");
        held.push_back(std::move(request));
        if (held.size() % 8 == 0)
            full = probe(url, greedy) == 503;
    }
    ASSERT_TRUE(full) << held.size() << " slow requests from one address, and it still had room";
    const auto refused = servertest::rawCall(url, greedy, "POST", u"/api/collections/users/request-otp"_s,
                                             jsonHeaders(), "{\"email\":\"niemand@brantel.test\"}");
    EXPECT_EQ(refused.message(), u"Der Server ist ausgelastet. Bitte gleich erneut versuchen."_s);
    EXPECT_EQ(probe(url, u"127.0.0.22"_s), 404);
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto saved = servertest::call(server, "POST", records(u"clients"_s),
                                        QJsonObject{{u"name"_s, u"Andere Adresse"_s}}, office.token);
    EXPECT_EQ(saved.status, 200) << saved.body.toStdString();

    // once they are gone, the address has its room again
    held.clear();
    EXPECT_TRUE(testsupport::waitFor([&] { return probe(url, greedy) == 404; }));
}

TEST_F(SlowClients, WithoutSettingsASlowBodyIsCutAfterTenSeconds)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    RawRequest slow(QUrl(server.url()), u"127.0.0.1"_s, "POST", records(u"clients"_s),
                    jsonHeaders(office.token), 1000);
    slow.send("{\"name\":\"Langsam");
    QElapsedTimer clock;
    clock.start();
    while (!slow.answered() && clock.elapsed() < 40000) {
        slow.send("x");
        testsupport::waitFor([&] { return slow.answered(); }, 2000);
    }
    EXPECT_EQ(slow.status(), 408) << slow.reply.constData();
    EXPECT_EQ(slow.message(), slowText);
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_LE(clock.elapsed(), 20000);
    EXPECT_EQ(count(server, u"clients"_s, u"name ~ 'Langsam'"_s), 0);
}
