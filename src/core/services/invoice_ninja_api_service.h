#pragma once
#include "core/pocketbase/pb_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// The client of the invoicing service, reached only through the record server's proxy route
// (/api/brantel/ninja) with the user's sign-in token, read anew for every request. Shared by
// both invoicing repositories. Connect limit 10 s, receive limit 30 s. The server's refusals pass
// to the caller with its message; transport failures get a German text of their own.
class InvoiceNinjaApiService
{
public:
    explicit InvoiceNinjaApiService(pb::PbClient &pb);

    // POST base + path with the JSON body; answers the decoded reply, which must carry an
    // object `data`. `idempotencyKey`, when given, makes a retried create answer the document
    // that the first attempt made.
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body, QString idempotencyKey = {}) const;
    // GET base + path with Accept: application/pdf; an empty body is an error.
    QCoro::Task<QByteArray> getBytes(QString path) const;

    // True for an id the service may have given: [A-Za-z0-9_-]+. Ids go into paths only so.
    static bool isSafeId(const QString &id);
    // The id itself when safe, else an error with a German text.
    static QString checkedId(const QString &id);

    // The proxy's base address: the record server's followed by /api/brantel/ninja.
    QUrl baseUrl() const { return m_base; }

protected:
    QUrl urlOf(const QString &path) const;

    pb::PbClient *m_pb;
    QUrl m_base;
};
