#pragma once
// A map tile host on loopback (127.0.0.1): answers "GET /{z}/{x}/{y}.png" with a small generated
// PNG and anything else with 404, and records every request with its User-Agent. Stands in for
// the installation's tile server in tests, benchmarks and the demo.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace testsupport
{

class TileServer : public QObject
{
public:
    struct Request {
        QByteArray path;
        QByteArray userAgent;
    };

    // port 0 takes a free one.
    explicit TileServer(quint16 port = 0, QObject *parent = nullptr);
    ~TileServer() override;

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const;

    QList<Request> requests() const { return m_requests; }
    QList<QByteArray> paths() const;
    int count(const QByteArray &path) const;
    void clear() { m_requests.clear(); }

    // While held, requests are recorded but not answered until release().
    void setHold(bool hold) { m_hold = hold; }
    void release();
    // Held requests whose client closed the connection before the answer (aborted requests).
    QList<QByteArray> abandoned() const { return m_abandoned; }

    // The PNG served for a tile: a light square with a grid and its z/x/y written on it.
    static QByteArray tilePng(int z, int x, int y);

private:
    struct Held {
        QTcpSocket *socket;
        QByteArray path;
    };
    void accept();
    void readRequests(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);
    void dropped(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<Held> m_held;
    QList<QByteArray> m_abandoned;
    bool m_hold = false;
};

} // namespace testsupport
