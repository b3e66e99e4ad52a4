#pragma once
// A loopback server that accepts connections and never answers, like a server that hangs, until
// drop() cuts every connection.
#include <QList>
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

} // namespace testsupport
