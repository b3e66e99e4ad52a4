#pragma once
// The firm's invoicing service as the tests play it on loopback, for what a mock server of its
// published description cannot play: it keeps the clients, quotes and invoices it is sent (ids
// "doc1", "doc2", ...), lists them with ?filter= (matched against custom_value4), serves a set
// PDF for .../<id>/download, updates a client through PUT and answers /api/v1/ping, the check of a
// token. Every request is recorded; a behaviour picked per request refuses it, delays it, hangs, or
// drops the connection before or after the document was made.
#include "support/recording_proxy.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

namespace testsupport
{

class InvoicingService : public QObject
{
public:
    struct Behaviour {
        enum Kind { normal, refuse, hang, dropBefore, dropAfter, notJson };
        Kind kind = normal;
        int status = 200;      // refuse: the status of the answer
        QByteArray body{};     // refuse: its JSON body
        int delayMs = 0;       // normal: the answer comes this late
        QByteArray location{}; // refuse: a Location header (a redirect)
    };
    using Pick = std::function<Behaviour(const RecordedRequest &)>;

    // token: the only X-API-TOKEN it accepts (401 for any other).
    explicit InvoicingService(QByteArray token, QObject *parent = nullptr);
    ~InvoicingService() override;

    QUrl url() const;
    // Stops listening and drops every open connection: the service is unreachable from now on.
    void stop();

    void behave(Pick pick) { m_pick = std::move(pick); }
    void setPdf(QByteArray bytes, QByteArray contentType = "application/pdf")
    {
        m_pdf = std::move(bytes);
        m_pdfType = std::move(contentType);
    }

    QList<RecordedRequest> requests() const { return m_requests; }
    // The documents of a route ("clients", "quotes", "invoices") in the order made.
    QList<QJsonObject> documents(const QString &route) const { return m_documents.value(route); }
    int held() const { return int(m_hanging.size()); }

private:
    void accept();
    void read(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const RecordedRequest &request);
    void answer(QTcpSocket *socket, int status, const QByteArray &body,
                const QByteArray &type = "application/json", const QByteArray &location = {});

    QByteArray m_token;
    QTcpServer m_server;
    Pick m_pick;
    QByteArray m_pdf;
    QByteArray m_pdfType;
    QList<RecordedRequest> m_requests;
    QMap<QString, QList<QJsonObject>> m_documents;
    QList<QTcpSocket *> m_hanging;
    int m_next = 1;
};

} // namespace testsupport
