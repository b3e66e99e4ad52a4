#include "support/recording_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <stdexcept>
#include <utility>

namespace testsupport
{

namespace
{

// Hop-by-hop headers: each side of the proxy has its own connection.
bool isHopHeader(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "connection" || lower == "keep-alive" || lower == "proxy-connection";
}

void reply(QTcpSocket *client, const QByteArray &response)
{
    client->write(response);
    client->disconnectFromHost(); // after the write buffer drained
}

QByteArray plainResponse(const QByteArray &status)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The target's response as it came, with our own connection handling; the body (of any
// framing: length, chunks or up to the close) is passed through untouched.
QByteArray relayed(const QByteArray &response)
{
    const qsizetype headEnd = response.indexOf("\r\n\r\n");
    // A refused connection, for one, leaves the response empty and ends here.
    if (headEnd < 0)
        return plainResponse("502 Bad Gateway");
    const QList<QByteArray> lines = response.left(headEnd).split('\n');
    QByteArray out = lines.first().trimmed() + "\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Content-Length and Transfer-Encoding stay, because the client needs them to read the
        // untouched body.
        if (colon > 0 && isHopHeader(line.left(colon).trimmed()))
            continue;
        out += line + "\r\n";
    }
    return out + "Connection: close\r\n\r\n" + response.mid(headEnd + 4);
}

} // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    QByteArrayList values;
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values.join(", ");
}

// Tells a header sent with an empty value from one not sent; header() gives an empty result for
// both.
bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// State of one client connection, kept alive by the handlers that capture it, and by Held while
// the request waits.
struct RecordingProxy::Exchange {
    QByteArray in;        // from the client
    bool started = false; // the whole request arrived
    // Set by the first signal that ends the exchange; later ones then do nothing.
    bool answered = false;
    QByteArray response;                           // from the target
    std::optional<RecordingProxy::LostReply> lost; // the target's reply goes nowhere
};

// The client may hang up while its request waits; the QPointer is null once that socket is
// deleted.
struct RecordingProxy::Held {
    QPointer<QTcpSocket> client;
    std::shared_ptr<Exchange> exchange;
    RecordedRequest request;
};

// Throws when the port cannot be bound, so a constructed proxy is always listening.
RecordingProxy::RecordingProxy(QUrl target, QObject *parent, quint16 port)
    : QObject(parent), m_target(std::move(target))
{
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingProxy::accept);
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("recording proxy cannot listen: " + m_server.errorString().toStdString());
}

RecordingProxy::~RecordingProxy()
{
    // Client and target sockets die with the server; none of their last signals may run our handlers.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    // The search is recursive, so it also reaches the target sockets, which are children of the
    // client sockets.
    for (QTcpSocket *socket : sockets)
        socket->disconnect();
}

QUrl RecordingProxy::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

void RecordingProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto exchange = std::make_shared<Exchange>();
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this,
                [this, client, exchange] { readRequest(client, exchange); });
    }
}

// Keeps no state: it is run again over all bytes so far each time more arrive. With
// "Content-Length: 5" and only "abc" after the blank line, the size is two short of headEnd + 4 +
// 5 and the state stays incomplete. Without that header the body counts as empty.
ParsedRequest parseRequest(const QByteArray &in)
{
    ParsedRequest parsed;
    const qsizetype headEnd = in.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return parsed;
    const QList<QByteArray> lines = in.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Method, path and version, split at single spaces; any other number of parts is malformed.
    if (requestLine.size() != 3) {
        parsed.state = ParsedRequest::malformed;
        return parsed;
    }
    RecordedRequest &request = parsed.request;
    request.method = requestLine.at(0);
    request.path = requestLine.at(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    if (in.size() < headEnd + 4 + contentLength)
        return parsed;
    request.body = in.mid(headEnd + 4, contentLength);
    parsed.state = ParsedRequest::complete;
    return parsed;
}

void RecordingProxy::readRequest(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange)
{
    exchange->in += client->readAll();
    if (exchange->started)
        return; // one request per connection
    const ParsedRequest parsed = parseRequest(exchange->in);
    if (parsed.state == ParsedRequest::incomplete)
        return;
    if (parsed.state == ParsedRequest::malformed) {
        // Makes later bytes of this connection be ignored, so it gets no second answer. A
        // malformed request is not recorded.
        exchange->started = true;
        reply(client, plainResponse("400 Bad Request"));
        return;
    }
    const RecordedRequest &request = parsed.request;
    exchange->started = true;
    // Recorded before anything is decided, so a test can see a request that is still held.
    m_requests.append(request);
    if (m_standIn)
        if (const std::optional<Answer> answer = m_standIn(request)) {
            reply(client, "HTTP/1.1 " + QByteArray::number(answer->status) +
                              " Stand-in\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(answer->json.size()) + "\r\nConnection: close\r\n\r\n" +
                              answer->json);
            return;
        }
    if (m_hold && m_hold(request)) {
        m_held.append(std::make_shared<Held>(Held{client, exchange, request}));
        return;
    }
    if (m_lose && m_lose(request)) {
        exchange->lost = m_loseHow;
        ++m_lost;
    }
    forward(client, exchange, request);
}

void RecordingProxy::releaseHeld()
{
    // Emptied first, so heldCount() is already 0 while the requests go out. They go straight to
    // forward() without being put to the hold predicate again.
    const auto held = std::exchange(m_held, {});
    for (const auto &h : held)
        if (h->client)
            forward(h->client, h->exchange, h->request);
}

void RecordingProxy::forward(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange,
                             const RecordedRequest &request)
{
    // Without its trailing slash, a target path "/base/" and a request for "/x" give "/base/x"
    // rather than "/base//x".
    QByteArray prefix = m_target.path(QUrl::FullyEncoded).toUtf8();
    if (prefix.endsWith('/'))
        prefix.chop(1);
    const QByteArray host = m_target.host().toUtf8() + ':' + QByteArray::number(m_target.port(80));

    // The client's Host names the proxy, so it is replaced by the target's. "Connection: close"
    // makes the target end its connection after the reply, which is how the proxy knows the reply
    // is complete.
    QByteArray out = request.method + ' ' + prefix + request.path + " HTTP/1.1\r\n";
    for (const auto &[name, value] : request.headers)
        if (!isHopHeader(name) && name.compare("host", Qt::CaseInsensitive) != 0)
            out += name + ": " + value + "\r\n";
    out += "Host: " + host + "\r\nConnection: close\r\n\r\n" + request.body;

    // Child of the client: it goes when the client's connection goes.
    auto *target = new QTcpSocket(client);
    // Runs once per exchange, when the target has closed or failed. A lost reply is also awaited
    // to this point, so the server has finished with the request before the program sees the
    // failure.
    const auto finish = [client, target, exchange] {
        if (exchange->answered)
            return;
        exchange->answered = true;
        exchange->response += target->readAll();
        // Cut before abort(), which can emit disconnected itself and would call this handler
        // again.
        target->disconnect(client);
        target->abort();
        if (exchange->lost == LostReply::Dropped)
            client->abort(); // the server wrote; the program hears nothing
        else if (exchange->lost == LostReply::BadGateway)
            reply(client, plainResponse("502 Bad Gateway"));
        else
            reply(client, relayed(exchange->response));
    };
    // The request is captured by value, since the connection is made after forward() has returned.
    connect(target, &QTcpSocket::connected, client, [target, out] { target->write(out); });
    connect(target, &QTcpSocket::readyRead, client,
            [target, exchange] { exchange->response += target->readAll(); });
    // The target closing ends its response; any other error answers with what arrived (or 502).
    connect(target, &QTcpSocket::disconnected, client, finish);
    // Qt reports a close by the other side as an error too, so a normal end can arrive through
    // both signals; the answered flag lets only the first one reply.
    connect(target, &QTcpSocket::errorOccurred, client, finish);
    target->connectToHost(m_target.host(), m_target.port(80));
}

} // namespace testsupport
