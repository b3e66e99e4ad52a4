/*
 * Asks the scale for one weighing over TCP and turns the framed text reply into numbers.
 * readWeight awaits readResponse, which runs one ScaleExchange per call, and hands the raw text to
 * parseResponse. Socket events, the timer and an abort all act on the exchange's phase, and the
 * first of them to reach Done decides the outcome. The reply ends at the first '>' or at the
 * peer's close, so parseResponse still has to check the frame. grossTons is a separate, later step
 * with an error type of its own.
 */
#include "core/services/scale_service.h"

#include "core/services/abort_signal.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <optional>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

// m_utf8 holds the bytes behind the pointer that what() returns. It is built from m_message, so
// m_message must stay declared first: members are initialised in declaration order.
ScaleException::ScaleException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

ScaleFormatError::ScaleFormatError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

namespace
{

constexpr qsizetype replyLimit = 4096; // characters; one more fails
const QByteArray request = QByteArrayLiteral("<RN>\r\n");

QString invalidReplyMessage()
{
    return u"Ungültige Antwort von der Waage"_s;
}

// Strict UTF-8 that keeps an incomplete trailing sequence for the next chunk: TCP may split
// a character anywhere.
class ReplyDecoder : public QStringDecoder
{
public:
    ReplyDecoder() : QStringDecoder(QStringDecoder::Utf8) {}
    bool hasIncompleteTail() const { return state.remainingChars != 0; }
};

// One request on one connection. The first outcome is kept and the connection is closed at
// once; finished() fires once, after that. Owned by the waiting coroutine, which resumes from
// the event loop (the awaiter connects queued), so the socket is never deleted inside one of
// its own signals.
class ScaleExchange : public QObject
{
    Q_OBJECT

public:
    ScaleExchange(const QString &host, quint16 port, std::chrono::milliseconds limit)
        : m_host(host), m_port(port)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(limit);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { fail(u"Zeitüberschreitung bei der Verbindung zur Waage"_s); });
        connect(&m_socket, &QTcpSocket::connected, this, &ScaleExchange::handleConnected);
        connect(&m_socket, &QTcpSocket::readyRead, this, &ScaleExchange::handleReadyRead);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, &ScaleExchange::handleError);
        connect(&m_socket, &QTcpSocket::disconnected, this, &ScaleExchange::handleEnd);
    }

    ~ScaleExchange() override { closeSocket(); }

    // May finish at once (an immediate socket error).
    void start() { m_socket.connectToHost(m_host, m_port); }

    bool isDone() const { return m_phase == Phase::Done; }
    void cancel() { fail(u"Abfrage der Waage abgebrochen"_s); }
    const std::optional<QString> &failure() const { return m_failure; }
    const QString &reply() const { return m_buffer; }

Q_SIGNALS:
    void finished();

private:
    enum class Phase { Connecting, Sending, Listening, Done };

    void handleConnected()
    {
        if (m_phase != Phase::Connecting)
            return;
        m_phase = Phase::Sending;
        m_socket.write(request);
        m_socket.flush();
        if (m_phase != Phase::Sending) // the write failed, or the peer was already gone
            return;
        m_phase = Phase::Listening;
        // The limit counts from here and covers the whole reply; later chunks do not restart it.
        m_timer.start();
        // Bytes that came while the phase was still Sending were passed over by handleReadyRead,
        // and no further readyRead is certain to follow, so they are fetched here.
        if (m_socket.bytesAvailable() > 0)
            handleReadyRead();
    }

    void handleReadyRead()
    {
        if (m_phase != Phase::Listening)
            return;
        take(m_socket.readAll());
    }

    void handleError(QAbstractSocket::SocketError error)
    {
        switch (m_phase) {
        case Phase::Done:
            return;
        case Phase::Connecting:
            fail(u"Verbindung fehlgeschlagen: "_s + m_socket.errorString());
            return;
        case Phase::Sending:
        case Phase::Listening:
            // Qt reports the peer's close (and a reset) as this error: that is the end of the reply.
            if (error == QAbstractSocket::RemoteHostClosedError) {
                handleEnd();
                return;
            }
            if (m_phase == Phase::Sending)
                fail(u"Verbindung fehlgeschlagen: "_s + m_socket.errorString());
            else
                fail(u"Lesefehler: "_s + m_socket.errorString());
            return;
        }
    }

    // The peer closed: the reply is what arrived, possibly nothing; the parser judges it.
    void handleEnd()
    {
        if (m_phase == Phase::Done || m_phase == Phase::Connecting)
            return;
        // Bytes may still be buffered when the close is reported. take() may itself finish or fail
        // the exchange, hence the second look at the phase.
        if (m_socket.bytesAvailable() > 0)
            take(m_socket.readAll());
        if (m_phase == Phase::Done)
            return;
        // A reply cut inside a character, such as after the first byte of a two-byte "ü", is
        // refused instead of being passed on shortened.
        if (m_decoder.hasIncompleteTail())
            fail(invalidReplyMessage());
        else
            finish();
    }

    void take(const QByteArray &chunk)
    {
        const QString text = m_decoder.decode(chunk);
        if (m_decoder.hasError()) {
            fail(invalidReplyMessage());
            return;
        }
        m_buffer += text;
        // Tested before the '>', so a reply that outgrows the limit fails even when its end mark
        // is in the same chunk: 4096 characters pass, 4097 fail.
        if (m_buffer.size() > replyLimit) {
            fail(invalidReplyMessage());
            return;
        }
        // The new text alone is enough to search: a '>' in an earlier chunk would have finished
        // the exchange then.
        if (text.contains(u'>'))
            finish();
    }

    void fail(const QString &message)
    {
        // Without this guard a late timeout or abort would attach a failure to a reply that is
        // already complete.
        if (m_phase == Phase::Done)
            return;
        m_failure = message;
        finish();
    }

    void finish()
    {
        if (m_phase == Phase::Done)
            return;
        // Done is set first so that handlers entered during the steps below return at their phase
        // check. The signal goes out last, when reply() and failure() no longer change.
        m_phase = Phase::Done;
        m_timer.stop();
        closeSocket();
        Q_EMIT finished();
    }

    // Stop listening, then drop the connection without waiting for an orderly shutdown.
    void closeSocket()
    {
        // abort() can emit disconnected at once, so the connections are cut first. The destructor
        // depends on this too, because the timer, decoder and buffer are destroyed before the
        // socket.
        m_socket.disconnect(this);
        m_socket.abort();
    }

    QString m_host;
    quint16 m_port;
    Phase m_phase = Phase::Connecting;
    QTcpSocket m_socket;
    QTimer m_timer;
    ReplyDecoder m_decoder;
    QString m_buffer;
    std::optional<QString> m_failure;
};

// A weight as the scale writes it: comma or point, an exponent allowed; finite only.
std::optional<double> readNumber(const QString &text)
{
    QString normalised = text;
    normalised.replace(u',', u'.');
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits at runs of white space and yields no empty fields; start is where the current field
// began, or -1 between fields. The loop goes one step past the end, which counts as a space, to
// close the last field: in "a  bc" index 1 closes "a" and index 5 closes "bc", begun at 3.
QStringList splitFields(QStringView text)
{
    QStringList fields;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            fields.append(text.sliced(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return fields;
}

} // namespace

QCoro::Task<QString> ScaleTransport::readResponse(QString host, int port, std::shared_ptr<AbortSignal> abort,
                                                  std::chrono::milliseconds limit)
{
    try {
        // Must come before the cast, as quint16 would wrap 65536 to 0.
        if (port < 0 || port > 65535)
            throw ScaleException(u"Waagenfehler: Ungültiger Port: "_s + QString::number(port));
        ScaleExchange exchange(host, static_cast<quint16>(port), limit);
        if (abort) {
            // The connection below sees only later emissions, so an abort already made is tested
            // first. With the exchange as receiver, the connection ends when the exchange is
            // destroyed.
            if (abort->isAborted())
                throw ScaleException(u"Abfrage der Waage abgebrochen"_s);
            QObject::connect(abort.get(), &AbortSignal::aborted, &exchange, &ScaleExchange::cancel);
        }
        exchange.start();
        // An exchange that ended inside start() has already fired finished(); waiting for it now
        // would never resume.
        if (!exchange.isDone())
            co_await qCoro(&exchange, &ScaleExchange::finished);
        if (exchange.failure())
            throw ScaleException(*exchange.failure());
        co_return exchange.reply();
    } catch (const ScaleException &) {
        // Passed on unchanged, so that the next handler does not put its prefix before a finished
        // message.
        throw;
    } catch (const std::exception &error) {
        throw ScaleException(u"Waagenfehler: "_s + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ScaleReading> ScaleService::readWeight(QString host, int port,
                                                   std::shared_ptr<AbortSignal> abort) const
{
    const QString reply = co_await ScaleTransport::readResponse(std::move(host), port, std::move(abort));
    co_return parseResponse(reply);
}

ScaleReading ScaleService::parseResponse(const QString &text)
{
    // For "<0000 1 12500 0 12500kg 1 1>" the seven fields give status 0000, gross 12500, tare 0,
    // net 12500 and unit kg. Fields 1, 5 and 6 are counted but not read, and further fields are
    // accepted.
    const QString trimmed = text.trimmed();
    const qsizetype open = trimmed.indexOf(u'<');
    const qsizetype close = trimmed.indexOf(u'>');
    if (open < 0 || close < 0 || close < open)
        throw ScaleException(u"Ungültige Antwort von Waage: "_s + trimmed);

    const QString inner = trimmed.sliced(open + 1, close - open - 1);
    const QStringList fields = splitFields(inner);
    if (fields.size() < 7)
        throw ScaleException(u"Unerwartetes Antwortformat ("_s + QString::number(fields.size()) +
                             u" Felder): "_s + inner);

    // Net weight and unit arrive as one field, "12500kg" giving 12500 and kg. No exponent is
    // allowed here, unlike for gross and tare: "1e3kg" does not match.
    static const QRegularExpression netPattern(uR"(\A(-?\d+(?:[.,]\d+)?)([a-zA-Z]+)\z)"_s);
    const auto netMatch = netPattern.match(fields.at(4));
    if (!netMatch.hasMatch())
        throw ScaleException(u"Nettogewicht konnte nicht gelesen werden: "_s + fields.at(4));

    ScaleReading reading;
    const QString netText = netMatch.captured(1);
    const auto net = readNumber(netText);
    if (!net)
        throw ScaleException(u"Ungültiger Gewichtswert: "_s + netText);
    const auto gross = readNumber(fields.at(2));
    if (!gross)
        throw ScaleException(u"Ungültiger Gewichtswert: "_s + fields.at(2));
    const auto tare = readNumber(fields.at(3));
    if (!tare)
        throw ScaleException(u"Ungültiger Gewichtswert: "_s + fields.at(3));

    reading.gross = *gross;
    reading.tare = *tare;
    reading.net = *net;
    reading.unit = netMatch.captured(2);
    reading.status = fields.at(0).left(4);
    reading.isStable = reading.status == u"0000"_s;
    reading.rawResponse = trimmed;
    return reading;
}

double ScaleReading::grossTons() const
{
    // Both are tested because the members are public and can be set apart from each other. A
    // default-made reading fails here.
    if (!isStable || status != u"0000"_s)
        throw ScaleFormatError(
            u"Die Waage ist nicht stabil oder meldet einen Fehler. Bitte erneut wiegen."_s);

    const QString key = unit.trimmed().toLower();
    double factor = 0;
    if (key == u"t"_s)
        factor = 1;
    else if (key == u"kg"_s)
        factor = 0.001;
    else if (key == u"g"_s)
        factor = 0.000001;
    else
        throw ScaleFormatError(u"Unbekannte Gewichtseinheit: "_s + unit);

    // 12500 kg give 12500 * 0.001 = 12.5 t. Zero and negative weights are refused.
    const double tons = gross * factor;
    if (!std::isfinite(tons) || !(tons > 0))
        throw ScaleFormatError(u"Die Waage liefert kein gültiges Fahrzeuggewicht größer als 0."_s);
    return tons;
}

#include "scale_service.moc"
