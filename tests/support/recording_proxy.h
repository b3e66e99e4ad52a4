#pragma once
// An HTTP/1.1 forwarder on loopback that sits between the program and a server and records
// every request it passes on (say, to count token refreshes or check headers). The program
// uses url() as the server's address.
//
// One request per connection: the proxy answers with "Connection: close" and closes, so no
// client ever reuses a connection the proxy is about to drop.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <memory>

class QTcpSocket;

namespace testsupport
{

struct RecordedRequest {
    QByteArray method;
    QByteArray path;                              // with the query, as sent
    QList<QPair<QByteArray, QByteArray>> headers; // as sent, in order
    QByteArray body;

    // The header's value, names compared case-insensitively; repeated headers joined by ", ".
    // Empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

class RecordingProxy : public QObject
{
public:
    // Requests go to target's host and port; a path of target is put before each request's path.
    // port: where it listens on loopback (any free port when 0), so a client aimed at a port where
    // nothing listened yet reaches the server from now on.
    explicit RecordingProxy(QUrl target, QObject *parent = nullptr, quint16 port = 0);
    ~RecordingProxy() override;

    QUrl url() const;
    QList<RecordedRequest> requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    struct Exchange;
    void accept();
    void readRequest(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange);
    void forward(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange);

    QTcpServer m_server;
    QUrl m_target;
    QList<RecordedRequest> m_requests;
};

} // namespace testsupport
