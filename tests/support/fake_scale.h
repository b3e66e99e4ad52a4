#pragma once
// A truck scale on loopback (127.0.0.1, a free port): answers every connection by a script.
// Stands in for the scale in tests and the demo.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

namespace testsupport
{

class FakeScale : public QObject
{
public:
    // What the scale does on one connection.
    struct Script {
        QList<QByteArray> chunks;   // written one after another, each flushed by itself
        int chunkDelayMs = 0;       // pause after each chunk
        bool waitForRequest = true; // start once a request line ("...\n") arrived
        bool closeWhenSent = false; // otherwise the connection stays open until the client closes
    };

    // A stable reading of 12,34 t gross: what a working scale answers.
    static QString sampleReply();

    static Script reply(const QString &text); // the text as UTF-8, connection left open
    static Script replyInChunks(const QList<QByteArray> &chunks, int delayMs = 50);
    static Script silent();                               // reads the request, never answers
    static Script closeAtOnce();                          // closes as soon as the connection is accepted
    static Script raw(const QByteArray &bytes);           // any bytes, invalid UTF-8 included
    static Script characters(int count, char fill = 'x'); // count characters without a frame

    // Port 0 takes a free one.
    explicit FakeScale(Script defaultScript = reply(sampleReply()), QObject *parent = nullptr,
                       quint16 port = 0);
    ~FakeScale() override;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_server.serverPort(); }

    // The script of every connection that has no queued one.
    void setDefaultScript(Script script) { m_default = std::move(script); }
    // The script of the next connection that is accepted (in queue order).
    void enqueue(Script script) { m_queue.append(std::move(script)); }

    // Every byte the clients sent, all connections in order.
    QByteArray received() const { return m_received; }
    int connectionCount() const { return m_connections; }
    // Connections not closed yet (by either side).
    int openConnections() const { return m_open; }

private:
    struct Connection;
    void accept();
    void send(QTcpSocket *socket, const std::shared_ptr<Connection> &connection, int index);

    QTcpServer m_server;
    Script m_default;
    QList<Script> m_queue;
    QByteArray m_received;
    int m_connections = 0;
    int m_open = 0;
};

} // namespace testsupport
