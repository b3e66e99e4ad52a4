/*
 * Runs the self-test asked for on the command line and turns it into a JSON report and an exit
 * code. A small window is shown first; then the checks run one after another as coroutines, each
 * with a time limit, and their outcomes are collected in a shared Run. A check fails by throwing:
 * the runner turns the exception into an entry with the error text, so the later checks still run.
 * The report is written last, and a failed check or an unwritable file makes the exit code 1.
 */
#include "app/diagnostics/desktop_diagnostics.h"

#include "core/config/build_settings.h"
#include "core/config/build_version.h"
#include "core/pdf/pdf_service.h"
#include "core/services/abort_signal.h"
#include "core/services/scale_service.h"
#include "core/storage/secure_store.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/domain/weighing_calculation.h"
#include "features/weighing/services/weighing_receipt.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPaintEvent>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace
{

// The self-test's own failures; their text form carries a prefix naming the kind.
class StateError : public std::runtime_error
{
public:
    explicit StateError(const QString &message)
        : std::runtime_error(QString(u"Bad state: "_s + message).toStdString())
    {
    }
};

class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const QString &message)
        : std::runtime_error(QString(u"HttpException: "_s + message).toStdString())
    {
    }
};

// A file of the run that could not be written: the run then ends with 1 and a line on stderr.
class OutputError : public std::runtime_error
{
public:
    explicit OutputError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The umlauts make the round trip fail in a store that loses non-ASCII text.
const QString probeValue = u"Windows-Diagnose-äöü"_s;
// Fixed, unlike the key made anew for each run, so that a later run finds what an earlier one
// wrote.
const QString upgradeProbeKey = u"brantel-diagnostics-upgrade-probe"_s;

void writeError(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
}

QString platformName()
{
#if defined(Q_OS_WIN)
    return u"windows"_s;
#elif defined(Q_OS_MACOS)
    return u"macos"_s;
#elif defined(Q_OS_LINUX)
    return u"linux"_s;
#else
    return QSysInfo::kernelType();
#endif
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw OutputError(u"Ordner kann nicht angelegt werden: "_s + QFileInfo(path).absolutePath());
    // The bytes go to a temporary file that replaces the target only at commit(), so a failed
    // write leaves an earlier file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw OutputError(u"Datei kann nicht geschrieben werden: "_s + path + u" ("_s + file.errorString() +
                          u')');
}

// A value of the report. QJsonObject sorts its keys, but people and scripts read the report in the
// order its keys are listed: an object here is its members in the order given, written by hand.
struct ReportValue {
    using Member = std::pair<QString, ReportValue>;

    ReportValue() = default;
    // Not explicit, so member lists can name plain values such as true or a number. The constraint
    // keeps ReportValue itself out, which leaves copying and moving to the usual constructors.
    template <typename T>
    requires std::is_constructible_v<QJsonValue, T> ReportValue(T &&value) : scalar(std::forward<T>(value)) {}
    static ReportValue object(std::vector<Member> members)
    {
        ReportValue value;
        // The flag, not the member count, makes it an object: an empty list is written as {} and
        // not as null.
        value.isObject = true;
        value.members = std::move(members);
        return value;
    }

    QJsonValue scalar;
    bool isObject = false;
    std::vector<Member> members;
};

struct Run {
    QStringList arguments;
    DiagnosticsSettings settings;
    QString reportPath;
    // Starts true and is only ever cleared, so one failed check decides the whole run.
    bool passed = true;
    std::vector<ReportValue::Member> checks; // in the order they ran
    // Kept besides the entries in checks because these texts also go to stderr at the end.
    QStringList outputErrors;
};

// What one check body sees. notes: members of its entry after `result`, when it passes.
struct CheckContext {
    // The bodies take the context by value, so these shared pointers live in the coroutine's own
    // frame and stay valid when a body outlasts runCheck.
    std::shared_ptr<Run> run;
    std::shared_ptr<AbortSignal> abort;
    std::shared_ptr<std::vector<ReportValue::Member>> notes;
};

using CheckBody = QCoro::Task<ReportValue> (*)(CheckContext);

// ---- the checks ----

QCoro::Task<ReportValue> nativeScaleMode(CheckContext)
{
    // A fixed answer: no scale is contacted here, that is left to scaleTcp.
    co_return ReportValue(u"TCP"_s);
}

QCoro::Task<ReportValue> secureStorage(CheckContext context)
{
    KeychainSecureStore store;
    // In whole microseconds: milliseconds times a thousand gave two self-tests started in the same
    // millisecond one key, and the first to finish removed it under the other's read.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const QString key = u"brantel-diagnostics-"_s + QString::number(qint64(now.count()));
    // co_await is not allowed inside a catch block, so the exception is kept here, the key is
    // removed after the block and the exception is thrown again.
    std::exception_ptr failure;
    try {
        co_await store.write(key, probeValue);
        const auto read = co_await store.read(key);
        if (read != probeValue)
            throw StateError(u"Storage round-trip failed."_s);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await store.remove(key); // also after a failure
    if (failure)
        std::rethrow_exception(failure);

    const auto &arguments = context.run->arguments;
    // The two probe options belong to two runs: one writes a value before an installation, the
    // next expects the same value after it. Given together, the write comes first and the
    // expectation reads it back.
    if (const auto value = diagnosticsOption(arguments, u"--storage-probe-write"_s))
        co_await store.write(upgradeProbeKey, *value);
    if (const auto expected = diagnosticsOption(arguments, u"--storage-probe-expect"_s)) {
        const auto stored = co_await store.read(upgradeProbeKey);
        if (stored != *expected)
            throw StateError(u"User settings did not survive installation."_s);
        // Reached only on a match; after a mismatch the stored value stays where it is.
        co_await store.remove(upgradeProbeKey);
    }
    co_return ReportValue(u"read/write/delete passed"_s);
}

OfferModel sampleReceipt()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString nowText = now.toString(Qt::ISODateWithMs);
    // Umlauts, ß and the dash put characters beyond ASCII through the receipt's fonts.
    const QString material = u"Prüfmaterial – ÄÖÜ ß"_s;

    OfferModel offer;
    offer.id = u"diagnostics"_s;
    offer.documentType = DocumentType::invoice;
    offer.sourceType = OfferSourceType::weighing;
    offer.client = u"diagnostics"_s;
    offer.status = OfferStatus::draft;
    offer.voucherDate = now;
    offer.created = now;
    offer.updated = now;
    // The figures belong together: 20 - 12 = 8 t at 25 each are 200 net, 19 percent tax makes 238
    // gross, and 250 received less 238 leaves 12 change. A change to one needs the others changed
    // too.
    offer.totalNet = 200;
    offer.totalGross = 238;
    offer.lineItems.append(LineItemModel{material, std::nullopt, 8, u"t"_s, 25, 19});

    QJsonObject record;
    record.insert(u"weight_in"_s, 12);
    record.insert(u"weight_out"_s, 20);
    record.insert(u"net_weight"_s, 8);
    record.insert(u"weight_in_time"_s, nowText);
    record.insert(u"weight_out_time"_s, nowText);
    record.insert(u"direction"_s, u"sale"_s);
    record.insert(u"material_name"_s, material);
    record.insert(u"notes"_s, u"Simulation. Keine Datenbankänderung. Kein physischer Druck."_s);

    QJsonObject map;
    map.insert(u"receipt_number"_s, u"SYSTEMPRÜFUNG – KEIN GESCHÄFTSBELEG"_s);
    map.insert(u"created_at"_s, nowText);
    map.insert(u"number_plate"_s, u"TEST"_s);
    map.insert(u"client_name"_s, u"Brantel Systemprüfung"_s);
    map.insert(u"client_address"_s, u"Lokaler Funktionstest"_s);
    map.insert(u"payment_method"_s, u"cash"_s);
    map.insert(u"cash_received"_s, 250);
    map.insert(u"change"_s, 12);
    map.insert(u"records"_s, QJsonArray{record});
    offer.weighingCheckout = map;
    return offer;
}

QCoro::Task<ReportValue> receiptPdfAndRenderer(CheckContext context)
{
    const QByteArray pdf = WeighingReceipt::build(sampleReceipt(), context.run->settings.fontDir);
    // A size floor stands in for a look at the content: 9999 bytes fail, 10000 pass.
    if (pdf.size() < 10000)
        throw StateError(u"Receipt font/assets missing."_s);

    const QImage image = PdfService::renderFirstPage(pdf, 72);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // This also catches failures not tested above: a null image has width 0, and a PNG that could
    // not be encoded leaves too few bytes.
    if (image.width() < 500 || image.height() < 700 || png.size() < 1000)
        throw StateError(u"Native PDF renderer failed."_s);

    // Both files land beside the report, and only after they passed the tests above. A write that
    // fails throws OutputError, which fails this check and is repeated on stderr.
    const QDir folder = QFileInfo(context.run->reportPath).absoluteDir();
    writeBytes(folder.filePath(u"diagnostic-receipt.pdf"_s), pdf);
    writeBytes(folder.filePath(u"diagnostic-receipt.png"_s), png);

    // The last two members are only reported: a false there does not fail the check.
    const ReportValue result = ReportValue::object({
        {u"pdf_bytes"_s, pdf.size()},
        {u"width"_s, image.width()},
        {u"height"_s, image.height()},
        {u"can_print"_s, PdfService::canPrint()},
        {u"can_raster"_s, PdfService::canRaster()},
    });
    co_return result;
}

QCoro::Task<ReportValue> scaleTcp(CheckContext context)
{
    const auto &arguments = context.run->arguments;
    const QString host = diagnosticsOption(arguments, u"--scale-host"_s).value_or(QString());
    // Only a missing port falls back to 1234. Text that is no whole number, such as "12x", fails
    // the check instead of being replaced.
    const QString portText = diagnosticsOption(arguments, u"--scale-port"_s).value_or(u"1234"_s);
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument(
            QString(u"FormatException: Invalid scale port: "_s + portText).toStdString());

    const ScaleService scale;
    // Both reads get the abort signal, so that the runner can end either one when the limit
    // passes.
    const ScaleReading firstReading = co_await scale.readWeight(host, port, context.abort);
    const double first = firstReading.grossTons();
    const ScaleReading secondReading = co_await scale.readWeight(host, port, context.abort);
    const double second = secondReading.grossTons();

    // The same two weights are taken in both orders. With 12.34 and then 20.00 the load grows one
    // way and shrinks the other, so equal directions mean the detection ignores the order.
    const WeighingCalculation forward(first, second);
    const WeighingCalculation reverse(second, first);
    if (forward.direction() == reverse.direction())
        throw StateError(u"Direction detection failed."_s);

    const ReportValue result = ReportValue::object({
        {u"first_tons"_s, first},
        {u"second_tons"_s, second},
        {u"net_tons"_s, forward.netWeight()},
        {u"direction"_s, enumName(forward.direction())},
        {u"reverse_direction"_s, enumName(reverse.direction())},
    });
    co_return result;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host == u"127.0.0.1"_s || host == u"localhost"_s || host == u"::1"_s;
}

// A GET that follows no redirect; the reply is aborted and freed however the check ends.
using OwnedReply = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)>;
OwnedReply getWithoutRedirects(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect comes back with its own status, so a 302 counts as an answer other than 200 and
    // not as the page it points to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return OwnedReply(network.get(request), [](QNetworkReply *r) {
        r->abort();
        delete r;
    });
}

// Which invoicing service the record server uses ("stand-in", "forwarding", "misconfigured"), as
// its route says, and why it cannot be used when it cannot (misconfigured, or the service it
// forwards to did not answer or refused the server's token); "unknown" when the server does not say
// (a server of an older version, say).
struct InvoicingState {
    QString service;
    QString problem;
};
QCoro::Task<InvoicingState> invoicingService(QNetworkAccessManager &network, QUrl health,
                                             std::shared_ptr<AbortSignal> abort)
{
    QUrl url = health;
    // Swaps the ending of the health path and keeps what precedes it: /base/api/health becomes
    // /base/api/brantel/invoicing. The path passed in must therefore end in /api/health.
    url.setPath(url.path().chopped(int(QStringLiteral("/api/health").size())) + u"/api/brantel/invoicing"_s);
    OwnedReply reply = getWithoutRedirects(network, url);
    QObject::connect(abort.get(), &AbortSignal::aborted, reply.get(), &QNetworkReply::abort);
    // A reply that has already finished emits no further signal, and waiting for one would never
    // end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    // A body that is not a JSON object gives an empty object here, so it ends as "unknown" and not
    // as an error.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString service = answer.value(u"service"_s).toString();
    const bool known = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
                       QStringList{u"stand-in"_s, u"forwarding"_s, u"misconfigured"_s}.contains(service);
    if (!known)
        co_return InvoicingState{u"unknown"_s, {}};
    QString problem = answer.value(u"problem"_s).toString();
    // The caller looks only at the problem text, so a misconfigured server that gives no reason
    // needs one here or it would pass.
    if (service == u"misconfigured"_s && problem.isEmpty())
        problem = u"Der Rechnungsdienst ist auf dem Server falsch eingerichtet."_s;
    co_return InvoicingState{service, problem};
}

QCoro::Task<ReportValue> backendHttps(CheckContext context)
{
    QUrl url = context.run->settings.serverUrl;
    // Certificates are checked as always; plain http only ever reaches a server on this machine.
    if (url.scheme() != u"https"_s && !(url.scheme() == u"http"_s && isLoopback(url)))
        throw StateError(u"Backend address must use https: "_s + url.toString());
    // Drops one trailing slash, so that both /base and /base/ lead to /base/api/health.
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + u"/api/health"_s);

    // Must stay declared before the reply: the manager is the reply's parent and would delete it
    // first if it were destroyed earlier, and the reply's owner would then delete it again.
    QNetworkAccessManager network;
    OwnedReply reply = getWithoutRedirects(network, url);

    // Connecting may take 10 seconds; the answer itself has no limit beyond the check's.
    QTimer connectLimit;
    connectLimit.setSingleShot(true);
    // An abort by this timer and a network failure both leave the reply without a status; the flag
    // tells them apart for the error text.
    bool connectTimedOut = false;
    QObject::connect(&connectLimit, &QTimer::timeout, reply.get(), [&] {
        connectTimedOut = true;
        reply->abort();
    });
    // Once the request is out the connection stands, so the 10 seconds no longer apply.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectLimit, &QTimer::stop);
    // When the check's limit passes, this finishes the reply, which wakes the wait below and lets
    // the coroutine end.
    QObject::connect(context.abort.get(), &AbortSignal::aborted, reply.get(), &QNetworkReply::abort);
    connectLimit.start(std::chrono::seconds(10));

    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    connectLimit.stop();
    reply->readAll(); // read to its end and dropped

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer came at all, for instance because the connection was
    // refused or the reply aborted.
    if (!status.isValid()) {
        if (connectTimedOut)
            throw std::runtime_error("TimeoutException: connecting took longer than 10 seconds");
        throw std::runtime_error(QString(u"SocketException: "_s + reply->errorString()).toStdString());
    }
    const int code = status.toInt();
    if (code != 200)
        throw HttpError(u"Backend health: "_s + QString::number(code));
    // A server whose invoicing cannot work fails the check: the offer pages would fail at the first transfer.
    const InvoicingState invoicing = co_await invoicingService(network, url, context.abort);
    if (!invoicing.problem.isEmpty())
        throw std::runtime_error(
            QString(u"InvoicingException: "_s + invoicing.service + u": "_s + invoicing.problem)
                .toStdString());
    // Added only once nothing can fail any more. The entry then reads passed: true, result: 200,
    // invoicing: "forwarding", in this order.
    context.notes->emplace_back(u"invoicing"_s, invoicing.service);
    co_return ReportValue(code);
}

// ---- the check runner ----

// Where a check's outcome lands; outlives the runner's wait when the body runs on after its limit.
class Outcome : public QObject
{
    Q_OBJECT
public:
    // Set when the body has ended, with a value or an error. Still false after settled() means
    // that a time limit woke the waiter.
    bool done = false;
    bool expired = false;
    ReportValue result;
    // Empty means success, so a failure must never leave it empty; watch() fills in a text when
    // the exception has none.
    QString error;
    bool outputFailed = false;

    void settle() { Q_EMIT settled(); }

Q_SIGNALS:
    void settled();
};

QString failureText(const std::exception_ptr &failure)
{
    // The scale and weighing errors come first so that their own message() is used. The what()
    // texts are read as UTF-8 because toStdString() wrote them so.
    try {
        std::rethrow_exception(failure);
    } catch (const ScaleException &error) {
        return error.message();
    } catch (const ScaleFormatError &error) {
        return error.message();
    } catch (const WeighingFormatError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

// Nobody awaits this task, so it catches everything and reports through the outcome alone. Holding
// the body as a parameter ties the body's life to this coroutine and not to runCheck.
QCoro::Task<> watch(QCoro::Task<ReportValue> body, std::shared_ptr<Outcome> outcome)
{
    try {
        auto value = co_await std::move(body);
        outcome->result = std::move(value);
    } catch (const OutputError &error) {
        outcome->error = QString::fromUtf8(error.what());
        outcome->outputFailed = true;
    } catch (...) {
        outcome->error = failureText(std::current_exception());
        if (outcome->error.isEmpty())
            outcome->error = u"Unknown error"_s;
    }
    // Set before the signal, after the result or error: settle() can resume runCheck on the spot,
    // and it reads these fields at once.
    outcome->done = true;
    outcome->settle();
}

QString limitText(std::chrono::milliseconds limit)
{
    // The shortest exact form is used, so 1500 ms reads "1.5" and 30000 ms reads "30".
    const double seconds = double(limit.count()) / 1000.0;
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

QCoro::Task<> runCheck(std::shared_ptr<Run> run, QString name, CheckBody body)
{
    // Shared with the watcher, so a body that ends after this function has returned still writes
    // into a living object.
    auto outcome = std::make_shared<Outcome>();
    auto abort = std::make_shared<AbortSignal>();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, outcome.get(), [outcome = outcome.get()] {
        outcome->expired = true;
        outcome->settle();
    });
    // The limit works only while the event loop runs. A body that never suspends, such as the
    // receipt check, cannot be cut short and counts as done however long it took.
    limit.start(run->settings.checkLimit);

    // The watcher keeps the body alive to its end, also when it runs on after its limit.
    auto notes = std::make_shared<std::vector<ReportValue::Member>>();
    watch(body(CheckContext{run, abort, notes}), outcome);
    // The body starts running inside watch() and may already be done on return. Its signal is then
    // past, and a wait for it would hang.
    if (!outcome->done)
        co_await qCoro(outcome.get(), &Outcome::settled);
    limit.stop();

    ReportValue entry;
    if (outcome->done && outcome->error.isEmpty()) {
        std::vector<ReportValue::Member> members{{u"passed"_s, true}, {u"result"_s, outcome->result}};
        members.insert(members.end(), notes->begin(), notes->end());
        entry = ReportValue::object(std::move(members));
    } else {
        // The error is fixed from here on: a body that ends during the abort or the grace time
        // still counts as timed out, even when it succeeds.
        QString error = outcome->error;
        if (!outcome->done) {
            error = u"TimeoutException: the check did not finish within "_s +
                    limitText(run->settings.checkLimit) + u" seconds"_s;
            // Its socket or request is dropped before the next check starts.
            abort->abort();
            // The abort can end the body at once through its signals. Otherwise it gets up to one
            // second to wind down, and the next check starts whether it did or not.
            if (!outcome->done) {
                QTimer grace;
                grace.setSingleShot(true);
                QObject::connect(&grace, &QTimer::timeout, outcome.get(), &Outcome::settle);
                grace.start(std::chrono::seconds(1));
                co_await qCoro(outcome.get(), &Outcome::settled);
            }
        }
        if (outcome->outputFailed)
            run->outputErrors.append(outcome->error);
        run->passed = false;
        entry = ReportValue::object({{u"passed"_s, false}, {u"error"_s, error}});
    }
    run->checks.emplace_back(name, std::move(entry));
}

// ---- the window ----

class FirstFrameWatcher : public QObject
{
    Q_OBJECT
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // After the paint has finished, not inside it.
            QMetaObject::invokeMethod(this, &FirstFrameWatcher::framed, Qt::QueuedConnection);
        }
        // The event is passed on, so the filter only watches and the widgets paint as usual.
        return QObject::eventFilter(watched, event);
    }

Q_SIGNALS:
    void framed();
};

QCoro::Task<> waitForFirstFrame(QWidget *window, std::chrono::milliseconds limit)
{
    FirstFrameWatcher watcher;
    // Either the window or a child may be painted first, so the filter sits on all of them.
    for (auto *widget : window->findChildren<QWidget *>())
        widget->installEventFilter(&watcher);
    window->installEventFilter(&watcher);
    QTimer timer;
    timer.setSingleShot(true);
    // The timer emits the same signal as a paint, so a window that never paints delays the run by
    // the limit but does not stop it.
    QObject::connect(&timer, &QTimer::timeout, &watcher, &FirstFrameWatcher::framed);
    timer.start(limit);
    // A paint inside show() cannot be missed: framed() is queued and arrives only when the event
    // loop runs, after the wait below has begun.
    window->show();
    co_await qCoro(&watcher, &FirstFrameWatcher::framed);
    for (auto *widget : window->findChildren<QWidget *>())
        widget->removeEventFilter(&watcher);
    window->removeEventFilter(&watcher);
}

// JSON indented by two spaces, the members of an object in the order given.
QByteArray scalar(const QJsonValue &value)
{
    // A document holds only an array or an object, so the value is wrapped in an array and the
    // brackets are cut off: ["a"] becomes "a", with its escapes kept. Keys go through here as
    // well.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

void writeValue(QByteArray &out, const ReportValue &value, int depth)
{
    if (!value.isObject) {
        out += scalar(value.scalar);
        return;
    }
    if (value.members.empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    for (size_t i = 0; i < value.members.size(); ++i) {
        // depth is the level of the object itself: at depth 1 its members are indented by four
        // spaces and its closing brace by two. The opening brace follows a key and gets no indent.
        out += QByteArray(2 * (depth + 1), ' ') + scalar(value.members[i].first) + ": ";
        writeValue(out, value.members[i].second, depth + 1);
        out += i + 1 < value.members.size() ? ",\n" : "\n";
    }
    out += QByteArray(2 * depth, ' ') + '}';
}

QByteArray reportText(const Run &run)
{
    // Takes the run as it stands, so the checks must be over before this is called.
    const ReportValue report = ReportValue::object({
        {u"passed"_s, run.passed},
        {u"platform"_s, platformName()},
        {u"version"_s, run.settings.version},
        {u"server"_s, run.settings.serverUrl.toString()},
        {u"checks"_s, ReportValue::object(run.checks)},
    });
    QByteArray out;
    writeValue(out, report, 0);
    return out + '\n';
}

QCoro::Task<> runChecks(std::shared_ptr<Run> run)
{
    // One check at a time, so their order here is their order in the report.
    co_await runCheck(run, u"native_scale_mode"_s, &nativeScaleMode);
    co_await runCheck(run, u"secure_storage"_s, &secureStorage);
    co_await runCheck(run, u"receipt_pdf_and_native_renderer"_s, &receiptPdfAndRenderer);
    // A check that was not asked for has no entry at all. The host needs a value: --scale-host as
    // the last argument skips the check, while --check-backend stands alone.
    if (diagnosticsOption(run->arguments, u"--scale-host"_s))
        co_await runCheck(run, u"scale_tcp"_s, &scaleTcp);
    if (run->arguments.contains(u"--check-backend"_s))
        co_await runCheck(run, u"backend_https"_s, &backendHttps);
}

} // namespace

DiagnosticsSettings DiagnosticsSettings::fromBuild()
{
    DiagnosticsSettings settings;
    settings.serverUrl = QUrl(QString::fromUtf8(brantel::build::serverUrl));
    settings.version = QString::fromUtf8(brantel::build::version);
    return settings;
}

std::optional<QString> diagnosticsOption(const QStringList &arguments, const QString &option)
{
    const auto at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    // The first occurrence counts, and its value is the next argument whatever that is, even
    // another option.
    return arguments.at(at + 1);
}

std::optional<int> runDesktopDiagnostics(const QStringList &arguments)
{
    return runDesktopDiagnostics(arguments, DiagnosticsSettings::fromBuild());
}

std::optional<int> runDesktopDiagnostics(const QStringList &arguments, const DiagnosticsSettings &settings)
{
    // An empty result means that no self-test was asked for, and nothing has been shown or written
    // by then.
    if (!asksForDiagnostics(arguments))
        return std::nullopt;
    const auto reportPath = diagnosticsOption(arguments, u"--diagnostics-output"_s);
    if (!reportPath) {
        writeError(u"--diagnostics-output is required."_s);
        return 64;
    }

    QWidget window;
    window.setWindowTitle(u"Brantel"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(u"Brantel – Systemprüfung läuft …"_s, &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.resize(420, 160);
    // waitFor runs an event loop until the coroutine ends, so timers, paints and network replies
    // are served while this function blocks.
    QCoro::waitFor(waitForFirstFrame(&window, settings.checkLimit));

    auto run = std::make_shared<Run>();
    run->arguments = arguments;
    run->settings = settings;
    run->reportPath = *reportPath;
    QCoro::waitFor(runChecks(run));

    int code = run->passed ? 0 : 1;
    for (const auto &error : run->outputErrors)
        writeError(error);
    try {
        // Written after failed checks too, as it holds their errors. If the report itself cannot
        // be written, a passed run still ends with 1.
        writeBytes(QFileInfo(*reportPath).absoluteFilePath(), reportText(*run));
    } catch (const OutputError &error) {
        writeError(QString::fromUtf8(error.what()));
        code = 1;
    }
    return code;
}

#include "desktop_diagnostics.moc"
