/*
 * Builds the text of a failed request once, in the constructor, from the address, status, server
 * response and underlying error. The address passes through displayUrl first, so the stored URL
 * and the text carry no token query parameter.
 */
#include "core/pocketbase/client_exception.h"

#include "core/pocketbase/error_text.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace pb
{

QString ClientException::displayUrl(const QUrl &url)
{
    QUrl shown = url;
    QUrlQuery query(shown);
    // Only the token items go: ?token=abc&thumb=1 becomes ?thumb=1. An address without one keeps
    // its query as it was.
    if (query.hasQueryItem(QStringLiteral("token"))) {
        query.removeAllQueryItems(QStringLiteral("token"));
        shown.setQuery(query);
    }
    return shown.toString(QUrl::FullyEncoded);
}

ClientException::ClientException(const QUrl &url, bool isAbort, int statusCode, QJsonObject response,
                                 std::optional<QString> originalError)
    : m_url(displayUrl(url)), m_isAbort(isAbort), m_statusCode(statusCode), m_response(std::move(response)),
      m_originalError(std::move(originalError))
{
    const auto responseText = QString::fromUtf8(QJsonDocument(m_response).toJson(QJsonDocument::Compact));
    // All values go into one arg() call, which fills the places in a single pass. Chained calls
    // would take a %20 in the encoded address or a %2 in the response for another placeholder.
    m_text = QStringLiteral(
                 "ClientException: {url: %1, isAbort: %2, statusCode: %3, response: %4, originalError: %5}")
                 .arg(m_url, m_isAbort ? QStringLiteral("true") : QStringLiteral("false"),
                      QString::number(m_statusCode), responseText,
                      m_originalError ? *m_originalError : QStringLiteral("null"));
    m_utf8 = m_text.toUtf8();
}

QString ClientException::serverMessage() const
{
    return serverText(m_response.value(QStringLiteral("message")).toString());
}

} // namespace pb
