/*
 * Takes HTTP requests on loopback, records them and answers each with a drawn tile or a 404. Bytes
 * go from accept() to readRequests(), which cuts out whole requests and passes them to answer(),
 * or queues them while the hold flag is set until release() answers them. The keys of m_buffers
 * are also the list of open sockets: dropped() and the destructor rely on it and delete the
 * sockets themselves.
 */
#include "tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpSocket>

namespace testsupport
{

TileServer::TileServer(quint16 port, QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TileServer::accept);
    // A failed listen shows only in isListening(); url() reads back the port that was really
    // taken, as port 0 needs.
    m_server.listen(QHostAddress::LocalHost, port);
}

TileServer::~TileServer()
{
    for (QTcpSocket *socket : m_buffers.keys()) {
        // Disconnected first, because abort() can emit disconnected, and dropped() would then
        // schedule a second deletion of the same socket.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

QUrl TileServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QList<QByteArray> TileServer::paths() const
{
    QList<QByteArray> paths;
    for (const Request &request : m_requests)
        paths.append(request.path);
    return paths;
}

int TileServer::count(const QByteArray &path) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const Request &request) { return request.path == path; }));
}

void TileServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Taken from the server's ownership, so that only dropped() or the destructor deletes it.
        socket->setParent(nullptr);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropped(socket); });
    }
}

// Keep-alive: a connection carries one GET after another (no bodies).
void TileServer::readRequests(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // One read may bring several requests or part of one; an unfinished head stays in the buffer
    // for the next readyRead.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // value() gives an empty path for a malformed request line, which then ends as a 404.
        Request request{requestLine.value(1), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
                request.userAgent = line.mid(colon + 1).trimmed();
        }
        m_requests.append(request);
        if (m_hold)
            m_held.append({socket, request.path});
        else
            answer(socket, request.path);
    }
}

void TileServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const auto match = tilePath.match(QString::fromLatin1(path));
    QByteArray head;
    QByteArray body;
    if (match.hasMatch()) {
        const int z = match.captured(1).toInt(), x = match.captured(2).toInt(), y = match.captured(3).toInt();
        // At zoom 2 x and y run from 0 to 3, so /2/4/0.png is a 404. The limit of 30 keeps the
        // shift within an int.
        if (z <= 30 && x < (1 << qMin(z, 30)) && y < (1 << qMin(z, 30)))
            body = tilePng(z, x, y);
    }
    if (body.isEmpty()) {
        body = "not a tile\n";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    } else {
        head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
    }
    // On a kept-open connection the client finds the end of the body by this length alone.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
}

void TileServer::release()
{
    // The queue is emptied before the writes, so a connection dropping meanwhile cannot change the
    // list being walked.
    const QList<Held> held = std::exchange(m_held, {});
    m_hold = false;
    for (const Held &request : held)
        answer(request.socket, request.path);
}

void TileServer::dropped(QTcpSocket *socket)
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->socket == socket) {
            m_abandoned.append(it->path);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    m_buffers.remove(socket);
    // Deleted later, since this runs inside the socket's own signal.
    socket->deleteLater();
}

QByteArray TileServer::tilePng(int z, int x, int y)
{
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QImage image(256, 256, QImage::Format_RGB32);
    // Neighbours differ a little, so panning shows movement.
    image.fill(QColor::fromHsl((x * 37 + y * 91 + z * 13) % 360, 60, 225));
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setPen(QColor(190, 190, 190));
        for (int i = 0; i < 256; i += 64) {
            painter.drawLine(i, 0, i, 255);
            painter.drawLine(0, i, 255, i);
        }
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, key);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The cache is shared by all servers of the process and dropped whole once it is past 4096
    // tiles; they are simply drawn again.
    if (made.size() > 4096)
        made.clear();
    made.insert(key, png);
    return png;
}

} // namespace testsupport
