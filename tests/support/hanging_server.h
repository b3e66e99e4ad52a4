#pragma once
// Loopback servers that hang: HangingServer accepts connections and never answers, like a server
// that hangs; StallingMailServer speaks SMTP until it has taken a mail and then never confirms it.
// Both hold their connections until drop() cuts them.
#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace testsupport
{

class HangingServer
{
public:
    HangingServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (auto *socket = m_server.nextPendingConnection())
                m_sockets.append(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    // How many connections are held open now.
    int held() const { return int(m_sockets.size()); }
    // Stops listening first, so a client's retry is refused instead of hanging again.
    void drop()
    {
        m_server.close();
        for (auto *socket : m_sockets)
            socket->abort();
        m_sockets.clear();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets; // children of the server
};

class StallingMailServer
{
public:
    StallingMailServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                socket->write("220 brantel.test ESMTP\r\n");
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    // How many mails it took and never confirmed.
    int stalled() const { return m_stalled; }
    void drop()
    {
        m_server.close();
        for (auto *socket : m_sockets)
            socket->abort();
        m_sockets.clear();
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &seen = m_seen[socket];
        seen += socket->readAll();
        while (!m_inData.contains(socket) && seen.contains("\r\n")) {
            const QByteArray line = seen.left(seen.indexOf("\r\n")).toUpper();
            seen.remove(0, seen.indexOf("\r\n") + 2);
            if (line.startsWith("DATA")) {
                m_inData.insert(socket);
                socket->write("354 weiter\r\n");
            } else {
                socket->write(line.startsWith("QUIT") ? "221 tschuess\r\n" : "250 ok\r\n");
            }
        }
        if (m_inData.contains(socket) && seen.contains("\r\n.\r\n")) {
            seen.clear();
            ++m_stalled; // and no "250" follows
        }
    }

    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets; // children of the server
    QHash<QTcpSocket *, QByteArray> m_seen;
    QSet<QTcpSocket *> m_inData;
    int m_stalled = 0;
};

} // namespace testsupport
