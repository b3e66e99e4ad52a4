/*
 * Plays an invoicing service over HTTP on loopback, with clients, quotes and invoices kept in
 * memory. accept() wires up a socket, read() gathers bytes until parseRequest has a full request,
 * records it and lets m_pick choose how to behave, handle() checks the token and works on the
 * documents, and answer() writes the response and closes. What belongs to one connection is kept
 * in the socket's dynamic properties "in", "started" and "drop". Each connection serves one
 * request.
 */
#include "support/invoicing_service.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <stdexcept>

namespace testsupport
{

namespace
{

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    default:
        // Other codes, such as the 405 from handle(), get this placeholder phrase; HTTP clients go
        // by the number.
        return "Status";
    }
}

} // namespace

InvoicingService::InvoicingService(QByteArray token, QObject *parent)
    : QObject(parent), m_token(std::move(token))
{
    connect(&m_server, &QTcpServer::newConnection, this, &InvoicingService::accept);
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("invoicing service cannot listen: " + m_server.errorString().toStdString());
}

InvoicingService::~InvoicingService()
{
    // Cuts all of the socket's connections, not just those to this object: the disconnected
    // handler has the socket as its context and would still reach for m_hanging during
    // destruction.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect();
}

QUrl InvoicingService::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void InvoicingService::stop()
{
    // Listening ends first, so a client that retries after the abort is refused. Documents and
    // recorded requests are kept.
    m_server.close();
    // Runs over a list of its own, because abort() triggers the disconnected handler, which takes
    // the socket out of m_hanging.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->abort();
    m_hanging.clear();
}

void InvoicingService::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setProperty("in", QByteArray());
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_hanging.removeAll(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void InvoicingService::read(QTcpSocket *socket)
{
    if (socket->property("started").toBool())
        return; // one request per connection
    const QByteArray in = socket->property("in").toByteArray() + socket->readAll();
    socket->setProperty("in", in);
    // A request may arrive in several pieces, so parsing starts again from the first byte each
    // time.
    const ParsedRequest parsed = parseRequest(in);
    if (parsed.state == ParsedRequest::incomplete)
        return;
    if (parsed.state == ParsedRequest::malformed) {
        socket->abort();
        return;
    }
    const RecordedRequest &request = parsed.request;
    socket->setProperty("started", true);
    // Recorded before the behaviour is chosen and the token checked, so requests that are dropped,
    // left hanging or turned away are in the list too. Malformed ones are not.
    m_requests.append(request);

    const Behaviour behaviour = m_pick ? m_pick(request) : Behaviour{};
    switch (behaviour.kind) {
    case Behaviour::hang:
        m_hanging.append(socket);
        return;
    // The request is lost before it has any effect: a POST leaves no document, whereas with
    // dropAfter the document is stored and just the answer is missing.
    case Behaviour::dropBefore:
        socket->abort();
        return;
    case Behaviour::refuse:
        // Bypasses handle(), so neither the token nor the documents play a part.
        answer(socket, behaviour.status, behaviour.body, "application/json", behaviour.location);
        return;
    case Behaviour::notJson:
        // A success status with a body that is no JSON, so a client that checks the status alone
        // gets past it and fails at parsing.
        answer(socket, 200, "<html>Wartungsarbeiten</html>", "text/html");
        return;
    case Behaviour::dropAfter:
        // The mark is read where handle() creates a document; other requests are answered as
        // usual.
        socket->setProperty("drop", true);
        handle(socket, request);
        return;
    case Behaviour::normal:
        break;
    }
    if (behaviour.delayMs > 0) {
        // The socket may be deleted during the delay, which the QPointer shows. The request is
        // copied because the parsed one ends with this call, and the timer is dropped if the
        // service ends first.
        QTimer::singleShot(behaviour.delayMs, this, [this, socket = QPointer<QTcpSocket>(socket), request] {
            if (socket)
                handle(socket, request);
        });
        return;
    }
    handle(socket, request);
}

void InvoicingService::handle(QTcpSocket *socket, const RecordedRequest &request)
{
    // Comes before routing, so a wrong token gives 401 even for an unknown path.
    if (request.header("X-API-TOKEN") != m_token) {
        answer(socket, 401, R"({"message":"Invalid token"})");
        return;
    }
    const QUrl url(QString::fromUtf8(request.path));
    if (request.method == "GET" && url.path() == QStringLiteral("/api/v1/ping")) {
        answer(socket, 200, R"({"company_name":"Muster GmbH","user_name":"Brantel"})");
        return;
    }
    // "/api/v1/invoices/doc3/download" gives "invoices", "doc3" and "/download"; "/api/v1/quotes"
    // leaves the last two empty. In "/api/v1/quotes/download" the word "download" is taken as the
    // id.
    static const QRegularExpression route(
        QStringLiteral("^/api/v1/(clients|quotes|invoices)(?:/([^/]+))?(/download)?$"));
    const auto match = route.match(url.path());
    if (!match.hasMatch()) {
        answer(socket, 404, R"({"message":"Not found"})");
        return;
    }
    const QString kind = match.captured(1);
    const QString id = match.captured(2);
    // A reference, so that changes reach the kept documents; a kind used for the first time starts
    // with an empty list.
    auto &store = m_documents[kind];
    // The result points into the list and must not be used after an append.
    const auto find = [&store](const QString &wanted) -> QJsonObject * {
        for (auto &doc : store)
            if (doc.value(QStringLiteral("id")).toString() == wanted)
                return &doc;
        return nullptr;
    };

    if (request.method == "GET" && !match.captured(3).isEmpty()) {
        if (!find(id)) {
            answer(socket, 404, R"({"message":"Not found"})");
            return;
        }
        // Every existing document yields the same file.
        answer(socket, 200, m_pdf, m_pdfType);
        return;
    }
    if (request.method == "GET" && id.isEmpty()) {
        const QString filter = QUrlQuery(url).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
        QJsonArray found;
        // The filter is a case-sensitive part of custom_value4: "abc" finds "x-abc-1". Without a
        // filter the answer is an empty list, not all documents.
        for (const auto &doc : store)
            if (!filter.isEmpty() && doc.value(QStringLiteral("custom_value4")).toString().contains(filter))
                found.append(doc);
        answer(socket, 200, json({{QStringLiteral("data"), found}}));
        return;
    }
    // A body that is not a JSON object becomes an empty one, so a POST with it still creates a
    // document.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (request.method == "POST" && id.isEmpty()) {
        QJsonObject doc = body;
        // Id and number replace any the body brought. Ids count across all kinds, numbers within
        // one: with m_next at 5 and two quotes stored, the next quote is "doc5" with number
        // "0003".
        doc.insert(QStringLiteral("id"), QStringLiteral("doc%1").arg(m_next++));
        doc.insert(QStringLiteral("number"),
                   QStringLiteral("%1").arg(store.size() + 1, 4, 10, QLatin1Char('0')));
        store.append(doc);
        if (socket->property("drop").toBool()) {
            socket->abort(); // made, but its answer is lost
            return;
        }
        answer(socket, 200, json({{QStringLiteral("data"), doc}}));
        return;
    }
    if (request.method == "PUT" && kind == QStringLiteral("clients") && !id.isEmpty()) {
        QJsonObject *doc = find(id);
        if (!doc) {
            answer(socket, 404, R"({"message":"Not found"})");
            return;
        }
        // Merges instead of replacing: fields the body does not name keep their values, and the
        // answer shows the merged client.
        for (auto it = body.begin(); it != body.end(); ++it)
            doc->insert(it.key(), it.value());
        answer(socket, 200, json({{QStringLiteral("data"), *doc}}));
        return;
    }
    // Reached by known routes with no matching method, such as a PUT on an invoice or a GET of one
    // document without "/download".
    answer(socket, 405, R"({"message":"Method not allowed"})");
}

void InvoicingService::answer(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &type,
                              const QByteArray &location)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                  "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  (location.isEmpty() ? QByteArray() : "\r\nLocation: " + location) +
                  "\r\nConnection: close\r\n\r\n" + body);
    // Closes after the written bytes have gone out, where abort() would throw them away.
    socket->disconnectFromHost();
}

} // namespace testsupport
