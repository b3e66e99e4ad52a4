/*
 * Sends requests to the invoicing endpoints below the PocketBase client's base address and checks
 * the replies before handing them on. Both request methods pass through translated(), which
 * settles what failures callers see: a ClientException when the server gave a message or the
 * request was aborted, otherwise an InvoicingError with a German text.
 */
#include "core/services/invoice_ninja_api_service.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

constexpr pb::RequestLimits limits{10'000, 30'000};

// A failure of the invoicing service's road, with a German text for the user.
class InvoicingError : public std::runtime_error
{
public:
    explicit InvoicingError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QList<QPair<QByteArray, QByteArray>> baseHeaders(const QByteArray &accept)
{
    return {{"X-Requested-With", "XMLHttpRequest"}, {"Accept", accept}, {"Content-Type", "application/json"}};
}

// The server's message passes as it is; a failure without one gets a text of ours, not the dump.
template <class T> QCoro::Task<T> translated(QCoro::Task<T> request)
{
    // The task is taken by value, so it lives in this coroutine's frame for as long as the await
    // is suspended.
    try {
        auto value = co_await request;
        co_return value;
    } catch (const pb::ClientException &error) {
        // Aborts keep their type so that callers can still tell them from real failures.
        if (!error.serverMessage().isEmpty() || error.isAbort())
            throw;
        const QString detail = error.originalError().value_or(QString());
        // A status of 503 without a message becomes "(HTTP 503)"; a status of 0 goes on to the
        // connection texts below.
        if (error.statusCode() != 0)
            throw InvoicingError(
                u"Der Rechnungsdienst hat die Anfrage abgelehnt (HTTP %1)."_s.arg(error.statusCode()));
        // A timeout text is already fit for the user and passes unchanged; other details get an
        // introduction.
        throw InvoicingError(detail.startsWith(u"Zeitüberschreitung"_s)
                                 ? detail
                                 : u"Der Rechnungsdienst ist nicht erreichbar: %1"_s.arg(detail));
    }
}

} // namespace

InvoiceNinjaApiService::InvoiceNinjaApiService(pb::PbClient &pb) : m_pb(&pb)
{
    QUrl base = pb.baseUrl();
    QString path = base.path();
    // Without this a base path of "/pb/" would lead to "/pb//api".
    while (path.endsWith(u'/'))
        path.chop(1);
    base.setPath(path + u"/api/brantel/ninja"_s);
    m_base = base;
}

QUrl InvoiceNinjaApiService::urlOf(const QString &path) const
{
    // The path is appended as it is, so it must start with a slash.
    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    return url;
}

QCoro::Task<QJsonObject> InvoiceNinjaApiService::post(QString path, QJsonObject body,
                                                      QString idempotencyKey) const
{
    auto headers = baseHeaders("application/json");
    if (!idempotencyKey.isEmpty())
        headers.append({"Idempotency-Key", idempotencyKey.toUtf8()});
    const QByteArray method = "POST";
    const QUrl url = urlOf(path);
    const QByteArray bytes = co_await translated(m_pb->request(method, url, body, headers, limits));
    QJsonParseError error{};
    const QJsonDocument reply = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !reply.isObject())
        throw InvoicingError(u"Die Antwort des Rechnungsdienstes ist kein gültiges JSON."_s);
    const QJsonObject object = reply.object();
    // The whole reply is returned, not just "data", but a "data" that is absent, null or an array
    // counts as a failure.
    if (!object.value(u"data"_s).isObject())
        throw InvoicingError(u"Die Antwort des Rechnungsdienstes enthält keine Daten."_s);
    co_return object;
}

QCoro::Task<QByteArray> InvoiceNinjaApiService::getBytes(QString path) const
{
    const QByteArray method = "GET";
    const QUrl url = urlOf(path);
    auto bytes = co_await translated(
        m_pb->request(method, url, QJsonValue::Undefined, baseHeaders("application/pdf"), limits));
    // A successful status with an empty body is still a failure here, so callers do not receive an
    // empty document.
    if (bytes.isEmpty())
        throw InvoicingError(u"Der Rechnungsdienst hat eine leere Datei geliefert."_s);
    co_return bytes;
}

bool InvoiceNinjaApiService::isSafeId(const QString &id)
{
    static const QRegularExpression safe(u"^[A-Za-z0-9_-]+$"_s);
    return safe.match(id).hasMatch();
}

QString InvoiceNinjaApiService::checkedId(const QString &id)
{
    // Hands the id back unchanged, so a caller can check it inline; a rejected one throws.
    if (!isSafeId(id))
        throw InvoicingError(u"Ungültige Beleg-ID für den Rechnungsdienst."_s);
    return id;
}
