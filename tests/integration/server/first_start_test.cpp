// A fresh record server cannot be taken over: its first start makes the one administrator, whose
// sign-in only the owner of the data folder can read; no administrator comes in over HTTP, and no
// web page may call it.
#include "server_api.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::call;
using testsupport::PrivateServer;

class FirstStart : public servertest::ServerTest
{
};

namespace
{

int administrators(testsupport::TestServer &server)
{
    return server.admin("GET", u"/api/admins?perPage=1"_s).object().value(u"totalItems"_s).toInt(-1);
}

// The CORS answer header to a request a web page at `origin` would send.
QByteArray allowedOrigin(testsupport::TestServer &server, const QByteArray &method)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(server.url() + u"/api/health"_s));
    request.setRawHeader("Origin", "https://angreifer.example");
    request.setRawHeader("Access-Control-Request-Method", "POST");
    QNetworkReply *reply = nam.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray header = reply->rawHeader("Access-Control-Allow-Origin");
    EXPECT_TRUE(reply->isFinished());
    delete reply;
    return header;
}

} // namespace

TEST_F(FirstStart, MakesOneAdministratorAndNoneComesOverHttp)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());

    // beside the data folder, so that no backup carries it
    QFile sign(server.dataDir() + u"/../admin-password"_s);
    ASSERT_TRUE(sign.exists());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(sign.permissions() & others, QFileDevice::Permissions()) << int(sign.permissions());
    EXPECT_TRUE(sign.permissions() & QFileDevice::ReadOwner);
    // the fixture signs in with what the file holds
    EXPECT_EQ(administrators(server), 1);

    const QJsonObject newAdmin{{u"email"_s, u"eindringling@angreifer.example"_s},
                               {u"password"_s, u"Uebernahme-2468013579"_s},
                               {u"passwordConfirm"_s, u"Uebernahme-2468013579"_s}};
    const auto user = servertest::signInAs(server, u"admin"_s);
    for (const QString &token : {QString(), user.token, server.adminToken()}) {
        const auto answer = call(server, "POST", u"/api/admins"_s, newAdmin, token);
        EXPECT_TRUE(answer.status == 401 || answer.status == 403) << answer.body.toStdString();
    }
    const auto byAdmin = call(server, "POST", u"/api/admins"_s, newAdmin, server.adminToken());
    EXPECT_EQ(byAdmin.status, 403);
    EXPECT_TRUE(servertest::messageOf(byAdmin).contains(u"brantel-server-admin create"_s))
        << byAdmin.body.toStdString();
    EXPECT_EQ(administrators(server), 1);

    EXPECT_EQ(allowedOrigin(server, "GET"), QByteArray());
    EXPECT_EQ(allowedOrigin(server, "OPTIONS"), QByteArray());
}
