#pragma once
// Small request helpers for the record-server tests: JSON in, status and JSON out, as a signed-in user.
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace servertest
{

// Each test runs in a process of its own that ends right after it. The shared request helper's
// network manager lives until then; letting Qt finish its queued reply clean-up first keeps
// LeakSanitizer from reporting Qt's own objects.
class ServerTest : public ::testing::Test
{
protected:
    void TearDown() override { QTest::qWait(50); }
};

inline testsupport::HttpResult call(testsupport::TestServer &server, const QByteArray &method,
                                    const QString &path, const QJsonValue &body = {},
                                    const QString &token = {})
{
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    testsupport::Headers headers;
    if (!token.isEmpty())
        headers.append({"Authorization", token.toUtf8()});
    return testsupport::httpRequest(method, QUrl(server.url() + path), payload, headers);
}

// A value inside a JSON reply by a dotted path of keys and array indexes ("1.body.expand.client.name").
inline QJsonValue at(QJsonValue value, const QString &path)
{
    for (const auto &key : path.split(u'.')) {
        bool isIndex = false;
        const int index = key.toInt(&isIndex);
        value = isIndex && value.isArray() ? value.toArray().at(index) : value.toObject().value(key);
    }
    return value;
}

// A new user of the role, signed in by code.
struct SignedIn {
    testsupport::TestUser user;
    QString token;
};

inline SignedIn signInAs(testsupport::TestServer &server, const QString &role)
{
    SignedIn result;
    result.user = server.createUser(role);
    result.token = server.signIn(result.user.email).value(QStringLiteral("token")).toString();
    return result;
}

inline QString records(const QString &collection, const QString &id = {})
{
    const QString path = QStringLiteral("/api/collections/%1/records").arg(collection);
    return id.isEmpty() ? path : path + u'/' + id;
}

// A record id of the server's form (15 characters of [a-z0-9]).
inline QString newId()
{
    return QString(testsupport::unique() + testsupport::unique()).left(15);
}

inline QJsonObject batchRequest(const QString &method, const QString &url, const QJsonObject &body = {})
{
    QJsonObject request{{QStringLiteral("method"), method}, {QStringLiteral("url"), url}};
    if (!body.isEmpty())
        request.insert(QStringLiteral("body"), body);
    return request;
}

inline testsupport::HttpResult batch(testsupport::TestServer &server, const QString &token,
                                     const QJsonArray &requests)
{
    return call(server, "POST", QStringLiteral("/api/batch"),
                QJsonObject{{QStringLiteral("requests"), requests}}, token);
}

} // namespace servertest
