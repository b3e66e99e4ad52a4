/*
 * Plays a truck scale on a loopback TCP port, each connection following one script. accept() gives
 * the connection its script, the readyRead handler waits for a request line if the script asks for
 * one, and send() then writes the chunks one by one through timers. The Connection record is
 * shared by these callbacks and lives as long as one of them holds it.
 */
#include "support/fake_scale.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace testsupport
{

struct FakeScale::Connection {
    Script script;
    QByteArray received;
    bool started = false;
};

QString FakeScale::sampleReply()
{
    return QStringLiteral("<0000 01 12,34 2,34 10,00t 0 0>\r\n");
}

FakeScale::Script FakeScale::reply(const QString &text)
{
    return Script{.chunks = {text.toUtf8()}};
}

FakeScale::Script FakeScale::replyInChunks(const QList<QByteArray> &chunks, int delayMs)
{
    return Script{.chunks = chunks, .chunkDelayMs = delayMs};
}

FakeScale::Script FakeScale::silent()
{
    // With no chunks and no closing, send() finds nothing to do and leaves the connection open.
    return Script{};
}

FakeScale::Script FakeScale::closeAtOnce()
{
    Script script;
    // Not waiting makes accept() call send() directly; with no chunks, it goes straight to
    // closing.
    script.waitForRequest = false;
    script.closeWhenSent = true;
    return script;
}

FakeScale::Script FakeScale::raw(const QByteArray &bytes)
{
    return Script{.chunks = {bytes}};
}

FakeScale::Script FakeScale::characters(int count, char fill)
{
    return Script{.chunks = {QByteArray(count, fill)}};
}

FakeScale::FakeScale(Script defaultScript, QObject *parent, quint16 port)
    : QObject(parent), m_default(std::move(defaultScript))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeScale::accept);
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("fake scale cannot listen: " + m_server.errorString().toStdString());
}

FakeScale::~FakeScale()
{
    // The sockets die with the server; none of their last signals may reach this half-destroyed object.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    // QObject would break these connections only in its own destructor, after the members that the
    // handlers use are gone.
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

void FakeScale::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        ++m_open;
        auto connection = std::make_shared<Connection>();
        // The script is settled on acceptance, so enqueue() has to come before the client
        // connects.
        connection->script = m_queue.isEmpty() ? m_default : m_queue.takeFirst();
        // Turns off the merging of small writes, so that short chunks are not held back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            const QByteArray bytes = socket->readAll();
            m_received += bytes;
            connection->received += bytes;
            // The line may come in pieces, hence the search in all bytes so far. The script runs
            // once per connection; later lines are recorded but start nothing.
            if (!connection->started && connection->received.contains('\n')) {
                connection->started = true;
                send(socket, connection, 0);
            }
        });
        if (!connection->script.waitForRequest) {
            connection->started = true;
            send(socket, connection, 0);
        }
    }
}

void FakeScale::send(QTcpSocket *socket, const std::shared_ptr<Connection> &connection, int index)
{
    // A closed socket lives on until its deleteLater() is carried out, so a send can still find it
    // here.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    const Script &script = connection->script;
    // The delay also follows the last chunk: three chunks at 50 ms go out at about 0, 50 and 100
    // ms, and closing comes at about 150 ms.
    if (index >= script.chunks.size()) {
        if (script.closeWhenSent)
            socket->disconnectFromHost();
        return;
    }
    socket->write(script.chunks.at(index));
    socket->flush();
    // The socket is the timer's context: a connection closed meanwhile cancels the rest.
    QTimer::singleShot(script.chunkDelayMs, socket,
                       [this, socket, connection, index] { send(socket, connection, index + 1); });
}

} // namespace testsupport
