#pragma once
// Client of the truck scale: one TCP request ("<RN>\r\n"), one framed text reply
// ("<status x gross tare net+unit x x>"), parsed into a ScaleReading.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>

#include <QCoro/QCoroTask>

class AbortSignal;

// The failure of one scale request. message() is German text that callers show as it stands.
class ScaleException : public std::exception
{
public:
    explicit ScaleException(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A reading that is no usable vehicle weight (unstable, unknown unit, not above 0).
// Kept apart from ScaleException: the request itself succeeded.
class ScaleFormatError : public std::exception
{
public:
    explicit ScaleFormatError(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

struct ScaleReading {
    double gross = 0; // in the reply's unit, as are tare and net
    double tare = 0;
    double net = 0;
    QString unit; // the letters after the net weight, as received
    bool isStable = false;
    QString status;      // at most 4 characters
    QString rawResponse; // the whole reply, trimmed

    // Gross weight in tonnes; throws ScaleFormatError when the reading is no vehicle weight.
    double grossTons() const;

    bool operator==(const ScaleReading &) const = default;
};

class ScaleTransport
{
public:
    // How long the scale has to answer once the request is sent.
    static constexpr std::chrono::milliseconds replyTimeout{3000};

    // One exchange on a connection of its own; the raw reply text, or ScaleException. An abort
    // drops the connection at once and fails the exchange. limit: the time to answer (tests
    // shorten it).
    static QCoro::Task<QString> readResponse(QString host, int port, std::shared_ptr<AbortSignal> abort = {},
                                             std::chrono::milliseconds limit = replyTimeout);
};

// Created once at start-up and handed to whoever reads the scale; keeps nothing between requests.
class ScaleService
{
public:
    QCoro::Task<ScaleReading> readWeight(QString host, int port,
                                         std::shared_ptr<AbortSignal> abort = {}) const;
    static ScaleReading parseResponse(const QString &text);
};
