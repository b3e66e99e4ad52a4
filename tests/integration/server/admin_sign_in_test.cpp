// The server administrators' password sign-in counts failed attempts per identity and per address,
// as the code sign-in does: past either limit it answers 429 without trying the password.
#include "server_api.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::adminValue;

class AdminSignIn : public servertest::ServerTest
{
};

namespace
{

struct Answer {
    int status = 0;
    QByteArray body;
};

// One sign-in over a connection from `from` (any address of 127.0.0.0/8 reaches the server on
// 127.0.0.1), optionally through a proxy that names the client in X-Forwarded-For.
Answer signIn(const QUrl &server, const QString &from, const QString &identity, const QString &password,
              const QByteArray &forwardedFor = {})
{
    QList<QByteArray> headers{"Content-Type: application/json"};
    if (!forwardedFor.isEmpty())
        headers.append("X-Forwarded-For: " + forwardedFor);
    auto request = servertest::rawCall(
        server, from, "POST", u"/api/admins/auth-with-password"_s, headers,
        servertest::jsonText(QJsonObject{{u"identity"_s, identity}, {u"password"_s, password}}));
    return {request.status(), request.body()};
}

} // namespace

TEST_F(AdminSignIn, FailedPasswordsAreThrottledPerIdentityAndPerAddress)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QUrl url(server.url());
    const QString email = adminValue(server, "E-Mail");
    const QString password = adminValue(server, "Passwort");
    ASSERT_FALSE(password.isEmpty());
    const QString tooMany = u"Zu viele fehlgeschlagene Anmeldungen. Bitte später erneut versuchen."_s;
    const auto messageOf = [](const Answer &a) {
        return QJsonDocument::fromJson(a.body).object().value(u"message"_s).toString();
    };

    // successful sign-ins count for nothing
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(signIn(url, u"127.0.0.1"_s, email, password).status, 200);

    // per address: wrong guesses at many identities from one address, the 21st is not tried
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(signIn(url, u"127.0.0.2"_s, u"rate%1@brantel.test"_s.arg(i), u"falsch"_s).status, 400) << i;
    const auto blockedAddress = signIn(url, u"127.0.0.2"_s, email, password);
    EXPECT_EQ(blockedAddress.status, 429) << blockedAddress.body.constData();
    EXPECT_EQ(messageOf(blockedAddress), tooMany);
    // another address still signs in
    EXPECT_EQ(signIn(url, u"127.0.0.3"_s, email, password).status, 200);

    // per identity: one guess each from ten addresses, then even the right password from an eleventh
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(signIn(url, u"127.0.1.%1"_s.arg(i + 1), email, u"falsch"_s).status, 400) << i;
    const auto blockedIdentity = signIn(url, u"127.0.2.1"_s, email, password);
    EXPECT_EQ(blockedIdentity.status, 429) << blockedIdentity.body.constData();
    EXPECT_EQ(messageOf(blockedIdentity), tooMany);
    EXPECT_EQ(messageOf(signIn(url, u"127.0.2.2"_s, email.toUpper(), password)), tooMany);

    // behind a proxy on the server's machine the address is the one the proxy added, not what the
    // client wrote before it
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(signIn(url, u"127.0.3.1"_s, u"proxy%1@brantel.test"_s.arg(i), u"falsch"_s,
                         "10.0.0." + QByteArray::number(i) + ", 192.0.2.7")
                      .status,
                  400)
            << i;
    EXPECT_EQ(signIn(url, u"127.0.3.2"_s, u"other@brantel.test"_s, u"falsch"_s, "10.9.9.9, 192.0.2.7").status,
              429);
    EXPECT_EQ(signIn(url, u"127.0.3.3"_s, u"other@brantel.test"_s, u"falsch"_s, "192.0.2.8").status, 400);
}
