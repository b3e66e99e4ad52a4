// The recording proxy between QNetworkAccessManager and a small fixed HTTP server on loopback.
#include "support/recording_proxy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::RecordingProxy;

namespace
{

// Answers every request with one fixed response and closes; keeps the raw requests it got.
class FixedServer
{
public:
    // The response is raw bytes from the status line to the end of the body, sent as given, so a
    // test decides the framing by the text it passes in.
    explicit FixedServer(QByteArray response) : m_response(std::move(response))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        // Port 0 lets the system pick a free port, so url() is valid once the constructor has run.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort())); }
    // Whole requests, head and body, each appended before its answer is sent: once the client has
    // that answer, the entry is there.
    QList<QByteArray> received;

private:
    void accept()
    {
        // Takes connections until none is pending, which nextPendingConnection() reports as null.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // One buffer per connection, kept alive by the lambda, because a request may arrive
            // over several readyRead signals.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                // The leading line break ties the name to the start of a header line, so a name
                // that merely ends in content-length does not match.
                static const QRegularExpression lengthPattern(u"(?i)\r\ncontent-length: *(\\d+)"_s);
                const auto match = lengthPattern.match(QString::fromLatin1(buffer->left(headEnd)));
                // Without a length the request counts as complete at the blank line, as a GET is.
                const qsizetype length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                // The 4 is the blank-line separator itself: with the head ending at 100 and a
                // length of 7, the answer waits for 111 bytes.
                if (buffer->size() < headEnd + 4 + length)
                    return;
                received.append(*buffer);
                socket->write(m_response);
                // Closes after the pending bytes are written. For a response with neither a length
                // nor chunks, this close is what marks the end of the body.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_response;
};

// A copy of what a reply held, usable after the reply is deleted. send() fills it by position, so
// the order of the fields matters.
struct Response {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Ignores case and returns the first match; a missing header gives an empty array, the same as
    // an empty value.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    QList<QNetworkReply::RawHeaderPair> headers;
};

// Sends one request and blocks until it has finished. FixedServer lives on the calling thread, so
// the wait has to keep the event loop running for it to answer.
Response send(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url,
              const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) {
        ADD_FAILURE() << "no response through the proxy";
        reply->abort();
        return {};
    }
    // An HTTP error such as 404 sets error() too, yet its status and body are still read. Without
    // any HTTP response the status is 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
            reply->readAll(), reply->rawHeaderPairs()};
}

TEST(RecordingProxy, ForwardsRecordsAndRelays)
{
    FixedServer server("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nX-Upstream: yes\r\n"
                       "Content-Length: 11\r\n\r\n{\"ok\":true}");
    RecordingProxy proxy(server.url());
    QNetworkAccessManager nam;
    QUrl url = proxy.url();
    url.setPath(u"/api/collections/clients/records"_s);
    // The percent escapes must reach both the record and the server unchanged: %28 may not turn
    // into a bracket on the way.
    url.setQuery(u"filter=%28a%3D1%29&page=2"_s);

    // The ü takes two bytes, so this body has 17 characters but 18 bytes; a length counted in
    // characters would lose the closing brace.
    const Response response = send(nam, "POST", url, R"({"name":"Müller"})",
                                   {{"Authorization", "Bearer abc"},
                                    {"Accept-Language", "de-DE"},
                                    {"Content-Type", "application/json"}});
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(response.header("X-Upstream"), QByteArray("yes"));

    ASSERT_EQ(proxy.requests().size(), 1);
    const auto recorded = proxy.requests().first();
    EXPECT_EQ(recorded.method, QByteArray("POST"));
    EXPECT_EQ(recorded.path, QByteArray("/api/collections/clients/records?filter=%28a%3D1%29&page=2"));
    EXPECT_EQ(recorded.header("authorization"), QByteArray("Bearer abc"));
    EXPECT_EQ(recorded.header("ACCEPT-LANGUAGE"), QByteArray("de-DE"));
    EXPECT_TRUE(recorded.hasHeader("content-type"));
    // hasHeader() is what tells an absent header from an empty one, since header() returns an
    // empty array for the absent one.
    EXPECT_FALSE(recorded.hasHeader("X-Not-Sent"));
    EXPECT_EQ(recorded.header("X-Not-Sent"), QByteArray());
    EXPECT_EQ(recorded.body, QByteArray(R"({"name":"Müller"})"));

    // The server got the same request, addressed to itself.
    ASSERT_EQ(server.received.size(), 1);
    const QByteArray &upstream = server.received.first();
    EXPECT_TRUE(
        upstream.startsWith("POST /api/collections/clients/records?filter=%28a%3D1%29&page=2 HTTP/1.1\r\n"))
        << upstream.toStdString();
    EXPECT_TRUE(upstream.contains("\r\nAuthorization: Bearer abc\r\n")) << upstream.toStdString();
    // Host has to name the server's own address and port, although the client addressed the proxy.
    EXPECT_TRUE(upstream.contains(QByteArray("\r\nHost: " + server.url().authority().toUtf8() + "\r\n")))
        << upstream.toStdString();
    EXPECT_TRUE(upstream.endsWith(QByteArray("\r\n\r\n" + QByteArray(R"({"name":"Müller"})"))))
        << upstream.toStdString();
}

TEST(RecordingProxy, RelaysEveryFramingOfTheBody)
{
    const QByteArray large(300 * 1024, 'z');
    // Each body is what the client should see once the framing is undone: the chunks of 3 and 2
    // bytes join to "abcde", and the chunk of size 0 ends them.
    const struct {
        const char *name;
        QByteArray response;
        QByteArray body;
    } cases[] = {
        {"content length, keep-alive offered",
         "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nhi", "hi"},
        {"large body",
         "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(large.size()) + "\r\n\r\n" + large,
         large},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         "abcde"},
        {"up to the close", "HTTP/1.1 200 OK\r\n\r\nuntil the end", "until the end"},
        {"error status", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot there", "not there"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedServer server(c.response);
        RecordingProxy proxy(server.url());
        QNetworkAccessManager nam;
        const Response response = send(nam, "GET", proxy.url().resolved(QUrl(u"/x"_s)));
        EXPECT_EQ(response.body.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a failure does not print the 307,200 bytes of the
        // large body.
        EXPECT_TRUE(response.body == c.body);
        // "HTTP/1.1 " is 9 characters long, so the three after it are the status code, 404 in the
        // last case.
        EXPECT_EQ(response.status, c.response.mid(9, 3).toInt());
    }
}

TEST(RecordingProxy, RecordsRequestsInTurnUntilCleared)
{
    FixedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    RecordingProxy proxy(server.url());
    QNetworkAccessManager nam; // one manager, as the program has: its connection handling must cope
    const QUrl base = proxy.url();

    // send() returns after its reply has finished, so the requests do not overlap and their
    // recorded order is fixed.
    EXPECT_EQ(send(nam, "GET", base.resolved(QUrl(u"/api/a?x=1"_s))).status, 200);
    EXPECT_EQ(send(nam, "PATCH", base.resolved(QUrl(u"/api/b"_s)), "{\"v\":2}").status, 200);
    EXPECT_EQ(send(nam, "DELETE", base.resolved(QUrl(u"/api/c"_s))).status, 200);

    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(QByteArray(requests.at(0).method + ' ' + requests.at(0).path), QByteArray("GET /api/a?x=1"));
    EXPECT_EQ(QByteArray(requests.at(1).method + ' ' + requests.at(1).path), QByteArray("PATCH /api/b"));
    EXPECT_EQ(requests.at(1).body, QByteArray("{\"v\":2}"));
    EXPECT_EQ(QByteArray(requests.at(2).method + ' ' + requests.at(2).path), QByteArray("DELETE /api/c"));
    EXPECT_EQ(server.received.size(), 3);

    // Clearing drops the records but not the forwarding, so the next request is answered and
    // becomes the first entry again.
    proxy.clear();
    EXPECT_TRUE(proxy.requests().isEmpty());
    EXPECT_EQ(send(nam, "GET", base.resolved(QUrl(u"/api/d"_s))).status, 200);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first().path, QByteArray("/api/d"));
}

TEST(RecordingProxy, AnswersWhenTheTargetIsDown)
{
    // Listening briefly yields a port number that nothing serves after close(). The number is read
    // before closing, as serverPort() is 0 on a server that is not listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QUrl target(u"http://127.0.0.1:%1"_s.arg(probe.serverPort()));
    probe.close();

    RecordingProxy proxy(target);
    QNetworkAccessManager nam;
    const Response response = send(nam, "GET", proxy.url().resolved(QUrl(u"/api/health"_s)));
    // The client gets an HTTP answer made by the proxy, not a broken connection, which would leave
    // the status at 0.
    EXPECT_EQ(response.status, 502);
    ASSERT_EQ(proxy.requests().size(), 1) << "the request is recorded even when it cannot be passed on";
    EXPECT_EQ(proxy.requests().first().path, QByteArray("/api/health"));
}

} // namespace
