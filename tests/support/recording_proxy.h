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
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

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

// One HTTP/1.1 request read from what a connection has sent so far.
struct ParsedRequest {
    enum State { incomplete, malformed, complete };
    State state = incomplete; // incomplete while its head or its body is still on its way
    RecordedRequest request;
};
ParsedRequest parseRequest(const QByteArray &in);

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

    // A request the stand-in answers (status and JSON body) is recorded but not passed on; one
    // it gives nothing for goes to the server as usual.
    struct Answer {
        int status = 400;
        QByteArray json;
    };
    using StandIn = std::function<std::optional<Answer>(const RecordedRequest &)>;
    void answerInstead(StandIn standIn) { m_standIn = std::move(standIn); }

    // Requests the predicate picks are recorded but wait, unanswered, until releaseHeld() sends
    // them on in their order: a test makes an early answer arrive late this way.
    void holdWhen(std::function<bool(const RecordedRequest &)> hold) { m_hold = std::move(hold); }
    qsizetype heldCount() const { return m_held.size(); }
    void releaseHeld();

    // Requests the predicate picks go to the server, which answers them as usual; the program gets
    // no reply of it: a 502 in its place, or a connection closed without a word.
    enum class LostReply { BadGateway, Dropped };
    void loseReplyWhen(std::function<bool(const RecordedRequest &)> lose,
                       LostReply how = LostReply::BadGateway)
    {
        m_lose = std::move(lose);
        m_loseHow = how;
    }
    // The requests whose reply was lost so far.
    int lostCount() const { return m_lost; }

private:
    struct Exchange;
    struct Held;
    void accept();
    void readRequest(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange);
    void forward(QTcpSocket *client, const std::shared_ptr<Exchange> &exchange,
                 const RecordedRequest &request);

    QTcpServer m_server;
    QUrl m_target;
    QList<RecordedRequest> m_requests;
    StandIn m_standIn;
    std::function<bool(const RecordedRequest &)> m_hold;
    QList<std::shared_ptr<Held>> m_held;
    std::function<bool(const RecordedRequest &)> m_lose;
    LostReply m_loseHow = LostReply::BadGateway;
    int m_lost = 0;
};

} // namespace testsupport
