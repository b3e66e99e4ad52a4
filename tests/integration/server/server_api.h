#pragma once
// Small request helpers for the record-server tests: JSON in, status and JSON out, as a signed-in user.
#include "support/test_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace servertest
{

// The fixture of the record-server tests; each runs in a process of its own.
using ServerTest = ::testing::Test;

// The JSON text of a body; objects and arrays as documents, other values as they stand in JSON.
inline QByteArray jsonText(const QJsonValue &body)
{
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    if (body.isUndefined())
        return {};
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

inline testsupport::HttpResult call(testsupport::TestServer &server, const QByteArray &method,
                                    const QString &path, const QJsonValue &body = {},
                                    const QString &token = {})
{
    const QByteArray payload = body.isObject() || body.isArray() ? jsonText(body) : QByteArray();
    testsupport::Headers headers;
    if (!token.isEmpty())
        headers.append({"Authorization", token.toUtf8()});
    return testsupport::httpRequest(method, QUrl(server.url() + path), payload, headers);
}

using testsupport::idOf;

// The year in the office's time zone, in which the server numbers its documents.
inline int officeYear()
{
    return QDateTime::currentDateTimeUtc()
        .toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin")))
        .date()
        .year();
}

// An answer's status and body, for a failed expectation's message.
inline std::string dump(const testsupport::HttpResult &answer)
{
    return QString(QString::number(answer.status) + u' ' + QString::fromUtf8(answer.body)).toStdString();
}

// The "message" of an error reply.
inline QString messageOf(const testsupport::HttpResult &answer)
{
    return answer.object().value(QStringLiteral("message")).toString();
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

// Number of records of a collection that match a filter, counted as the fixture administrator.
inline int count(testsupport::TestServer &server, const QString &collection, const QString &filter)
{
    const auto encoded = QString::fromUtf8(QUrl::toPercentEncoding(filter));
    const auto answer =
        server.admin("GET", records(collection) + QStringLiteral("?perPage=1&filter=") + encoded);
    return answer.object().value(QStringLiteral("totalItems")).toInt(-1);
}

inline testsupport::HttpResult requestOtp(testsupport::TestServer &server, const QString &email)
{
    return call(server, "POST", QStringLiteral("/api/collections/users/request-otp"),
                QJsonObject{{QStringLiteral("email"), email}});
}

inline testsupport::HttpResult authWithOtp(testsupport::TestServer &server, const QString &otpId,
                                           const QString &code)
{
    return call(server, "POST", QStringLiteral("/api/collections/users/auth-with-otp"),
                QJsonObject{{QStringLiteral("otpId"), otpId}, {QStringLiteral("password"), code}});
}

// What no route leaves behind, such as an issue that ended half way, written straight into the
// offers table. Only on a server of its own: a write from outside the server makes the
// transactions running in it at that moment fail.
inline void forceColumns(testsupport::PrivateServer &server, const QString &id, const QString &assignments)
{
    ASSERT_FALSE(server.dataDir().isEmpty());
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), server.dataDir() + u"/data.db",
                  QStringLiteral("UPDATE offers SET %1 WHERE id = '%2';").arg(assignments, id)});
    ASSERT_TRUE(sqlite.waitForFinished(15000)) << "sqlite3 is needed to arrange this state";
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

struct Request {
    QByteArray method;
    QString path;
    QJsonValue body;
    QString token;
};

// A realtime connection of the test's own, open until it ends: the client id its first event
// names (empty when none came).
struct RealtimeStream {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply;
    QByteArray events;
    QString clientId;

    explicit RealtimeStream(testsupport::TestServer &server)
        : reply(manager.get(QNetworkRequest(QUrl(server.url() + QStringLiteral("/api/realtime")))))
    {
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                         [this] { events += reply->readAll(); });
        testsupport::waitFor([this] { return events.contains("\n\n"); });
        for (const QByteArray &line : events.split('\n'))
            if (line.startsWith("data:"))
                clientId = QJsonDocument::fromJson(line.mid(5))
                               .object()
                               .value(QStringLiteral("clientId"))
                               .toString();
    }
    ~RealtimeStream() { reply->abort(); }
    RealtimeStream(const RealtimeStream &) = delete;
    RealtimeStream &operator=(const RealtimeStream &) = delete;
};

// Sends all requests at once and waits for every answer (answers in the order of the requests).
inline QList<testsupport::HttpResult> parallel(testsupport::TestServer &server,
                                               const QList<Request> &requests)
{
    QNetworkAccessManager *nam = testsupport::fixtureManager();
    QList<testsupport::HttpResult> results(requests.size());
    QList<QPointer<QNetworkReply>> replies;
    int pending = int(requests.size());
    QEventLoop loop;
    for (int i = 0; i < requests.size(); ++i) {
        const auto &r = requests.at(i);
        QNetworkRequest request(QUrl(server.url() + r.path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!r.token.isEmpty())
            request.setRawHeader("Authorization", r.token.toUtf8());
        auto *reply = nam->sendCustomRequest(request, r.method, jsonText(r.body));
        replies.append(reply);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&results, &pending, &loop, i, reply] {
            results[i].status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            results[i].body = reply->readAll();
            if (--pending == 0)
                loop.quit();
        });
    }
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (pending > 0)
        loop.exec();
    for (const auto &reply : replies) {
        if (!reply)
            continue;
        reply->disconnect(&loop);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    return results;
}

// A line of the sign-in of a private server's first administrator ("E-Mail", "Passwort"), from the
// file the server writes beside its data folder.
inline QString adminValue(const testsupport::PrivateServer &server, const QByteArray &key)
{
    QFile file(server.dataDir() + QStringLiteral("/../admin-password"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(QByteArray(key + ": ")))
            return QString::fromUtf8(line.mid(key.size() + 2));
    return {};
}

// One request over a connection of its own from `from` (any address of 127.0.0.0/8 reaches the
// server on 127.0.0.1), its head sent at once and its body in whatever pieces the test sends.
struct RawRequest {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray reply;

    // `headers` are whole lines without their line end; a negative `declared` sends the body chunked.
    RawRequest(const QUrl &server, const QString &from, const QByteArray &method, const QString &path,
               const QList<QByteArray> &headers, qint64 declared)
    {
        EXPECT_TRUE(socket->bind(QHostAddress(from), 0)) << from.toStdString();
        socket->connectToHost(server.host(), quint16(server.port()));
        EXPECT_TRUE(socket->waitForConnected(5000));
        QByteArray head =
            method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: " + server.host().toUtf8() + "\r\n";
        for (const QByteArray &line : headers)
            head += line + "\r\n";
        head += declared >= 0 ? "Content-Length: " + QByteArray::number(declared) + "\r\n"
                              : QByteArray("Transfer-Encoding: chunked\r\n");
        socket->write(head + "\r\n");
        socket->flush();
    }

    void send(const QByteArray &bytes)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(bytes);
        socket->flush();
    }

    // Whether the answer is in, or the connection closed without one (reads what came).
    bool answered()
    {
        socket->waitForReadyRead(1);
        reply += socket->readAll();
        return reply.contains("\r\n\r\n") || socket->state() != QAbstractSocket::ConnectedState;
    }

    // The answer, waited for up to `ms`; its status (0 for none).
    int status(int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!answered() && clock.elapsed() < ms)
            socket->waitForReadyRead(50);
        // the body follows its head, at the latest when the server closes
        while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(100))
            reply += socket->readAll();
        const QList<QByteArray> words = reply.left(reply.indexOf("\r\n")).split(' ');
        return words.size() >= 2 ? words.at(1).toInt() : 0;
    }

    QByteArray body() const { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }
    QString message() const
    {
        return QJsonDocument::fromJson(body()).object().value(QStringLiteral("message")).toString();
    }
};

// A whole request with its body at once, over a connection of its own; its status.
inline RawRequest rawCall(const QUrl &server, const QString &from, const QByteArray &method,
                          const QString &path, QList<QByteArray> headers, const QByteArray &body)
{
    headers.append("Connection: close");
    RawRequest request(server, from, method, path, headers, body.size());
    request.send(body);
    request.status();
    return request;
}

} // namespace servertest
