#pragma once
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>

namespace pb
{

// A failed request to the record server. what() is the one text screens show:
// the address (without any token), whether it was aborted, the status (0: no answer),
// the server's response and the underlying error.
class ClientException : public std::exception
{
public:
    ClientException(const QUrl &url, bool isAbort, int statusCode, QJsonObject response,
                    std::optional<QString> originalError);

    QString url() const { return m_url; }
    bool isAbort() const { return m_isAbort; }
    int statusCode() const { return m_statusCode; }
    const QJsonObject &response() const { return m_response; }
    const std::optional<QString> &originalError() const { return m_originalError; }
    // The server's "message" of the response as staff read it (serverText), empty when there is
    // none.
    QString serverMessage() const;

    QString message() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The address as it may be shown: any `token` query value removed.
    static QString displayUrl(const QUrl &url);

private:
    QString m_url;
    bool m_isAbort;
    int m_statusCode;
    QJsonObject m_response;
    std::optional<QString> m_originalError;
    QString m_text;
    QByteArray m_utf8;
};

// A filter that cannot be written safely (see filter.h); raised before any request is sent.
class FilterException : public std::exception
{
public:
    explicit FilterException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace pb
