/*
 * Runs the desktop self-test as a child process and judges it by its exit code, its standard error
 * and the JSON report it writes. Each such test builds an argument list, lets runDiagnostics start
 * the process while this process plays the scale or the server, and reads the result through
 * Outcome. Order matters in the report, so Outcome keeps the raw bytes beside the parsed object.
 * The fakes live in the test's own event loop, which therefore has to keep turning until the child
 * has ended. One test instead calls the option parsing directly in this process.
 */
#include "app/diagnostics/desktop_diagnostics.h"
#include "core/config/build_settings.h"
#include "core/config/build_version.h"
#include "core/storage/secure_store.h"
#include "support/fake_scale.h"
#include "support/invoicing_service.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "unit/pdf/pdf_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::FakeScale;

namespace
{

// A health route on loopback that answers every request with one status.
class HealthServer
{
public:
    // The slots capture this, so the object has to stay where it was built for as long as clients
    // may connect. An empty onRequest is allowed and skipped.
    explicit HealthServer(int status, std::function<void()> onRequest = {})
        : m_onRequest(std::move(onRequest))
    {
        // No port is given, so the system picks a free one and url() reads it back; tests running
        // side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, status] {
            // One newConnection signal can stand for several waiting connections, hence the loop
            // until none is pending.
            while (auto *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status] {
                    // A request may arrive in several pieces. The text is collected until the
                    // blank line that ends the HTTP headers is there, and only then answered.
                    m_requests += QString::fromUtf8(socket->readAll());
                    if (!m_requests.contains(u"\r\n\r\n"_s))
                        return;
                    // The callback runs before the reply is written, so the client is still
                    // waiting for its answer while a test looks at the state of its other fakes.
                    if (m_onRequest)
                        m_onRequest();
                    // Content-Length has to match the two bytes of the body "ok"; change both
                    // together.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                                  " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    // The socket closes only after the pending bytes are written, so the reply is
                    // not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    const QString &requests() const { return m_requests; }

private:
    QTcpServer m_server;
    std::function<void()> m_onRequest;
    QString m_requests;
};

// What one run left behind. The defaults describe a run that produced nothing: no exit code, no
// report.
struct Outcome {
    int exitCode = -1;
    QString stderrText;
    // The report exactly as written. The order of keys can be read only from here, because the
    // parsed object sorts them.
    QByteArray reportText;
    QJsonObject report;
    qint64 elapsedMs = 0;

    // A check that is absent from the report gives an empty object, whose "passed" reads as false
    // and whose "error" reads as an empty text. Tests that expect a failure therefore compare the
    // error text too.
    QJsonObject check(const QString &name) const
    {
        return report.value(u"checks"_s).toObject().value(name).toObject();
    }
    QStringList checkNames() const
    {
        // In the order written, which QJsonObject would sort away.
        QStringList names;
        const QJsonObject checks = report.value(u"checks"_s).toObject();
        // Each check is paired with the byte offset at which its object opens in the report, so
        // sorting the pairs restores the written order. The parsed object alone would put
        // backend_https before native_scale_mode.
        QList<std::pair<qsizetype, QString>> found;
        for (auto it = checks.begin(); it != checks.end(); ++it)
            found.append({reportText.indexOf(QByteArray("\"" + it.key().toUtf8() + "\": {")), it.key()});
        std::sort(found.begin(), found.end());
        for (const auto &[at, name] : found)
            names.append(name);
        return names;
    }
    // The keys of the object reached through path, in the order the report writes them; the
    // report is indented by two spaces per level.
    QStringList keysInOrder(const QStringList &path) const
    {
        const QList<QByteArray> lines = reportText.split('\n');
        qsizetype at = 1; // below the opening brace
        int depth = 0;
        for (const QString &key : path) {
            // Whole lines are compared, indentation included, so a key of the same name at another
            // level cannot match. For the path {checks, scale_tcp} the search looks first for
            // "checks" behind two spaces, then from there on for "scale_tcp" behind four.
            const QByteArray wanted = QByteArray(2 * (depth + 1), ' ') + '"' + key.toUtf8() + "\": {";
            while (at < lines.size() && lines.at(at) != wanted)
                ++at;
            // A missing key comes back as a marker in the list, so the failed comparison names the
            // key that was not found.
            if (at == lines.size())
                return {u"<no "_s + key + u'>'};
            // Steps inside the object just found; the next key is searched one level deeper.
            ++at;
            ++depth;
        }
        // Members of the object reached sit one level below its closing brace. After {checks,
        // scale_tcp} the depth is 2: members start with six spaces and a quote, the end with four
        // spaces and a brace.
        const QByteArray member = QByteArray(2 * (depth + 1), ' ') + '"';
        const QByteArray end = QByteArray(2 * depth, ' ') + '}';
        QStringList keys;
        // The end is tested as a prefix because a comma may follow the brace. Lines of deeper
        // objects are passed over, since they have a space where a member has its quote.
        for (; at < lines.size() && !lines.at(at).startsWith(end); ++at) {
            const QByteArray &line = lines.at(at);
            if (line.startsWith(member))
                keys.append(QString::fromUtf8(
                    line.mid(member.size(), line.indexOf('"', member.size()) - member.size())));
        }
        return keys;
    }
};

// Runs the self-test in a child process; this process's event loop keeps running meanwhile, so
// the fake scale and the loopback servers here answer it.
Outcome runDiagnostics(const QStringList &arguments, const QString &reportPath, const QString &serverUrl = {},
                       int limitMs = 0)
{
    QProcess process;
    // The child starts from this process's environment, so a variable not set below keeps whatever
    // value it has there.
    auto environment = QProcessEnvironment::systemEnvironment();
    // Lets the child run on a machine without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // An empty address or a limit of 0 leaves the variable alone, so the child runs with what it
    // would otherwise use.
    if (!serverUrl.isEmpty())
        environment.insert(u"BRANTEL_DIAGNOSTICS_SERVER_URL"_s, serverUrl);
    if (limitMs > 0)
        environment.insert(u"BRANTEL_DIAGNOSTICS_LIMIT_MS"_s, QString::number(limitMs));
    process.setProcessEnvironment(environment);
    // Started before the process, so the measured time includes its start-up.
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(BRANTEL_DIAGNOSTICS_RUNNER), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    // Waits by polling the state while events are handled. QProcess::waitForFinished would block
    // this thread, and the fakes living on it could not answer the child.
    EXPECT_TRUE(testsupport::waitFor([&] { return process.state() == QProcess::NotRunning; }, 90000));

    Outcome outcome;
    outcome.elapsedMs = clock.elapsed();
    // A crash becomes -1, which is none of the codes the tests expect (0, 1 and 64), so it cannot
    // pass for an ordinary failed check.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.stderrText = QString::fromUtf8(process.readAllStandardError());
    QFile file(reportPath);
    // If no report was written, reportText and report stay empty; the test for unwritable output
    // relies on that.
    if (file.open(QIODevice::ReadOnly)) {
        outcome.reportText = file.readAll();
        outcome.report = QJsonDocument::fromJson(outcome.reportText).object();
    }
    return outcome;
}

// The options common to the report-writing runs. Each is complete with its value, so callers can
// append further options at the end.
QStringList baseArguments(const QString &reportPath)
{
    return {u"--diagnostics"_s, u"--diagnostics-output"_s, reportPath};
}

// Builds one line as the scale sends it, with a decimal comma. Both places marked %1 take the
// weight: "12,34" gives "<0000 01 12,34 0,00 12,34t 0 0>" and a line end.
QString scaleReply(const QString &grossTons)
{
    return u"<0000 01 %1 0,00 %1t 0 0>\r\n"_s.arg(grossTons);
}

} // namespace

// The start option counts only when spelled exactly; a value attached to it or another case gives
// nullopt, as does the output option alone. The option reader gives nullopt for an option with
// nothing behind it, and the first value when an option is repeated.
TEST(DesktopDiagnostics, OnlyTheWholeOptionStartsIt)
{
    for (const QStringList &arguments :
         {QStringList{u"brantel"_s}, QStringList{u"brantel"_s, u"--diagnostics-output"_s, u"x.json"_s},
          QStringList{u"brantel"_s, u"--diagnostics=1"_s, u"--diagnostics-output"_s, u"x.json"_s},
          QStringList{u"brantel"_s, u"--Diagnostics"_s}})
        EXPECT_EQ(runDesktopDiagnostics(arguments), std::nullopt) << arguments.join(u' ').toStdString();
    EXPECT_EQ(diagnosticsOption({u"a"_s, u"--scale-port"_s}, u"--scale-port"_s), std::nullopt);
    EXPECT_EQ(diagnosticsOption({u"--scale-port"_s, u"1"_s, u"--scale-port"_s, u"2"_s}, u"--scale-port"_s),
              u"1"_s);
}

TEST(DesktopDiagnostics, FullRunWritesReportAndSampleFilesAndPasses)
{
    FakeScale scale;
    // The replies are used in the order queued: 12.34 t is the first weighing and 20.00 t the
    // second. The net weight and the direction expected below follow from that order.
    scale.enqueue(FakeScale::reply(scaleReply(u"12,34"_s)));
    scale.enqueue(FakeScale::reply(scaleReply(u"20,00"_s)));
    QTemporaryDir dir;
    // Neither folder exists yet, so the run also has to create the path to its report.
    const QString reportPath = dir.filePath(u"neu/tiefer/report.json"_s);
    QStringList arguments = baseArguments(reportPath);
    arguments << u"--scale-host"_s << scale.host() << u"--scale-port"_s << QString::number(scale.port())
              << u"--check-backend"_s;

    const Outcome outcome = runDiagnostics(arguments, reportPath, testsupport::TestServer::shared().url());
    std::printf("self-test wall time, every check passing: %lld ms\n",
                static_cast<long long>(outcome.elapsedMs));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.stderrText.toStdString() << outcome.reportText.toStdString();
    // Compared as raw bytes, which fixes the indentation and the order of the leading keys as well
    // as their values.
    EXPECT_TRUE(outcome.reportText.startsWith(
        "{\n  \"passed\": true,\n  \"platform\": \"linux\",\n  \"version\": \""))
        << outcome.reportText.toStdString();
    EXPECT_EQ(outcome.report.value(u"version"_s).toString(), QString::fromUtf8(brantel::build::version));
    EXPECT_TRUE(outcome.reportText.indexOf("\"version\"") < outcome.reportText.indexOf("\"checks\""));
    EXPECT_EQ(outcome.checkNames(),
              (QStringList{u"native_scale_mode"_s, u"secure_storage"_s, u"receipt_pdf_and_native_renderer"_s,
                           u"scale_tcp"_s, u"backend_https"_s}));
    for (const auto &name : outcome.checkNames())
        EXPECT_TRUE(outcome.check(name).value(u"passed"_s).toBool())
            << name.toStdString() << ": " << outcome.reportText.toStdString();
    // Every object keeps its keys in the listed order (QJsonObject would sort them).
    EXPECT_EQ(outcome.keysInOrder({}),
              (QStringList{u"passed"_s, u"platform"_s, u"version"_s, u"server"_s, u"checks"_s}));
    // the address the installation was built for (here the test's server, which the runner puts in its place)
    EXPECT_EQ(outcome.report.value(u"server"_s).toString(), testsupport::TestServer::shared().url());
    // The checks share one shape, "passed" then "result"; the backend check adds "invoicing"
    // behind them.
    for (const auto &name : outcome.checkNames())
        EXPECT_EQ(outcome.keysInOrder({u"checks"_s, name}),
                  name == u"backend_https"_s ? (QStringList{u"passed"_s, u"result"_s, u"invoicing"_s})
                                             : (QStringList{u"passed"_s, u"result"_s}))
            << name.toStdString();
    EXPECT_EQ(outcome.keysInOrder({u"checks"_s, u"receipt_pdf_and_native_renderer"_s, u"result"_s}),
              (QStringList{u"pdf_bytes"_s, u"width"_s, u"height"_s, u"can_print"_s, u"can_raster"_s}))
        << outcome.reportText.toStdString();
    EXPECT_EQ(outcome.keysInOrder({u"checks"_s, u"scale_tcp"_s, u"result"_s}),
              (QStringList{u"first_tons"_s, u"second_tons"_s, u"net_tons"_s, u"direction"_s,
                           u"reverse_direction"_s}))
        << outcome.reportText.toStdString();
    EXPECT_EQ(outcome.check(u"native_scale_mode"_s).value(u"result"_s), u"TCP"_s);
    EXPECT_EQ(outcome.check(u"secure_storage"_s).value(u"result"_s), u"read/write/delete passed"_s);
    EXPECT_EQ(outcome.check(u"backend_https"_s).value(u"result"_s).toInt(), 200);
    EXPECT_EQ(outcome.check(u"backend_https"_s).value(u"invoicing"_s), u"stand-in"_s);

    const QJsonObject scaleResult = outcome.check(u"scale_tcp"_s).value(u"result"_s).toObject();
    EXPECT_DOUBLE_EQ(scaleResult.value(u"first_tons"_s).toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(scaleResult.value(u"second_tons"_s).toDouble(), 20.0);
    // 20.00 - 12.34 = 7.66 has no exact binary form, so the difference is compared with a
    // tolerance.
    EXPECT_NEAR(scaleResult.value(u"net_tons"_s).toDouble(), 7.66, 1e-9);
    // The second weighing is the heavier one, which counts as a sale; the same two weights taken
    // the other way round count as an intake.
    EXPECT_EQ(scaleResult.value(u"direction"_s), u"sale"_s);
    EXPECT_EQ(scaleResult.value(u"reverse_direction"_s), u"intake"_s);

    // The sample files beside the report, and the figures the report gives of them.
    QFile pdfFile(dir.filePath(u"neu/tiefer/diagnostic-receipt.pdf"_s));
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    const QByteArray pdf = pdfFile.readAll();
    const QImage png(dir.filePath(u"neu/tiefer/diagnostic-receipt.png"_s));
    const QJsonObject receipt =
        outcome.check(u"receipt_pdf_and_native_renderer"_s).value(u"result"_s).toObject();
    // The sizes in the report are compared with the files themselves, so the report cannot
    // describe a different receipt from the one it saved.
    EXPECT_EQ(receipt.value(u"pdf_bytes"_s).toInteger(), pdf.size());
    EXPECT_EQ(receipt.value(u"width"_s).toInt(), png.width());
    EXPECT_EQ(receipt.value(u"height"_s).toInt(), png.height());
    EXPECT_GE(png.width(), 500);
    EXPECT_TRUE(receipt.value(u"can_raster"_s).toBool());
    // Only the type is checked here; either value is accepted for printing, while raster output
    // has to be possible.
    EXPECT_TRUE(receipt.value(u"can_print"_s).isBool());
    using testsupport::squash;
    // The pages are joined without a separator, and the expected phrases go through squash before
    // they are looked for in that text.
    const QString text = testsupport::pdfPageTexts(pdf).join(QString());
    EXPECT_TRUE(text.contains(squash(u"SYSTEMPRÜFUNG – KEIN GESCHÄFTSBELEG"_s))) << text.toStdString();
    EXPECT_TRUE(text.contains(squash(u"Prüfmaterial – ÄÖÜ ß"_s)));
    EXPECT_TRUE(text.contains(squash(u"Simulation. Keine Datenbankänderung. Kein physischer Druck."_s)));
}

TEST(DesktopDiagnostics, ScaleThatDoesNotAnswerIsStoppedAtTheLimitBeforeTheNextCheck)
{
    FakeScale scale(FakeScale::silent());
    // Starts at -1 so that a health request that never came cannot be mistaken for one that found
    // no open connection.
    int scaleConnectionsAtHealthRequest = -1;
    HealthServer health(200, [&] { scaleConnectionsAtHealthRequest = scale.openConnections(); });
    QTemporaryDir dir;
    const QString reportPath = dir.filePath(u"report.json"_s);
    QStringList arguments = baseArguments(reportPath);
    arguments << u"--scale-host"_s << scale.host() << u"--scale-port"_s << QString::number(scale.port())
              << u"--check-backend"_s;

    // A limit below the scale client's own reply timeout, so the limit is what ends the check.
    const Outcome outcome = runDiagnostics(arguments, reportPath, health.url(), 1000);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.stderrText.toStdString();
    // Far above the one second limit to leave room for the other checks, yet well below the 90
    // seconds runDiagnostics would wait.
    EXPECT_LT(outcome.elapsedMs, 20000);
    const QJsonObject check = outcome.check(u"scale_tcp"_s);
    EXPECT_FALSE(check.value(u"passed"_s).toBool());
    // The limit of 1000 ms passed above shows up in the text as 1 second.
    EXPECT_TRUE(check.value(u"error"_s).toString().contains(u"within 1 seconds"_s))
        << outcome.reportText.toStdString();
    EXPECT_FALSE(outcome.report.value(u"passed"_s).toBool());
    // The next check still ran, and the scale's connection was gone when it did.
    EXPECT_TRUE(outcome.check(u"backend_https"_s).value(u"passed"_s).toBool());
    // One connection in total: the check did not dial the scale again before it gave up.
    EXPECT_EQ(scale.connectionCount(), 1);
    EXPECT_EQ(scaleConnectionsAtHealthRequest, 0);
}

// Each case makes one check fail and compares its exact error text. An empty serverUrl leaves the
// server variable unset for that run.
TEST(DesktopDiagnostics, FailingChecksRecordTheirTexts)
{
    // No replies are queued, so both weighings get the fake's standard answer and therefore the
    // same weight.
    FakeScale sameWeight;
    HealthServer unavailable(503);
    const struct {
        const char *name;
        QStringList extra;
        QString serverUrl;
        QString check;
        QString error;
    } cases[] = {
        {"scale port not a number",
         {u"--scale-host"_s, u"127.0.0.1"_s, u"--scale-port"_s, u"zwölf"_s},
         {},
         u"scale_tcp"_s,
         u"FormatException: Invalid scale port: zwölf"_s},
        {"same weight twice",
         {u"--scale-host"_s, sameWeight.host(), u"--scale-port"_s, QString::number(sameWeight.port())},
         {},
         u"scale_tcp"_s,
         u"Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen."_s},
        {"health route answering 503",
         {u"--check-backend"_s},
         unavailable.url(),
         u"backend_https"_s,
         u"HttpException: Backend health: 503"_s},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString reportPath = dir.filePath(u"report.json"_s);
        const Outcome outcome = runDiagnostics(baseArguments(reportPath) + c.extra, reportPath, c.serverUrl);
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_FALSE(outcome.report.value(u"passed"_s).toBool()) << c.name;
        const QJsonObject check = outcome.check(c.check);
        EXPECT_FALSE(check.value(u"passed"_s).toBool()) << c.name;
        EXPECT_EQ(check.value(u"error"_s).toString(), c.error)
            << c.name << ": " << outcome.reportText.toStdString();
        // A failed check carries "error" in the place of "result", never both.
        EXPECT_EQ(outcome.keysInOrder({u"checks"_s, c.check}), (QStringList{u"passed"_s, u"error"_s}))
            << c.name;
        // The receipt check passes in each case, so one failure does not spoil the checks around
        // it.
        EXPECT_TRUE(outcome.check(u"receipt_pdf_and_native_renderer"_s).value(u"passed"_s).toBool())
            << c.name;
    }
    // Looked at after the loop, once the 503 case has sent its request; it pins the method and the
    // route.
    EXPECT_TRUE(unavailable.requests().startsWith(u"GET /api/health HTTP/1.1"_s))
        << unavailable.requests().toStdString();
}

// Follows one stored value through separate processes: expected while absent, written, expected
// with the wrong text, then expected with the right one. The calls build on each other and cannot
// be reordered.
TEST(DesktopDiagnostics, UpgradeProbeMustSurviveBetweenRuns)
{
    // The probe key is the installation's own; nothing else in the suite writes it.
    KeychainSecureStore store;
    // A value left behind by an interrupted run could satisfy the first expectation, which needs
    // the probe to be absent.
    QCoro::waitFor(store.remove(u"brantel-diagnostics-upgrade-probe"_s));

    QTemporaryDir dir;
    const QString reportPath = dir.filePath(u"report.json"_s);
    // Runs the self-test once and returns the storage check's error, or an empty text if it
    // passed. The exit code has to follow this check alone, so the other two must pass in each
    // run.
    const auto storageError = [&](const QStringList &extra) {
        const Outcome outcome = runDiagnostics(baseArguments(reportPath) + extra, reportPath);
        // Without scale and backend options exactly the three local checks run.
        EXPECT_EQ(outcome.checkNames(), (QStringList{u"native_scale_mode"_s, u"secure_storage"_s,
                                                     u"receipt_pdf_and_native_renderer"_s}));
        const QJsonObject check = outcome.check(u"secure_storage"_s);
        EXPECT_EQ(outcome.exitCode, check.value(u"passed"_s).toBool() ? 0 : 1)
            << outcome.reportText.toStdString();
        return check.value(u"passed"_s).toBool() ? QString() : check.value(u"error"_s).toString();
    };
    const QString missing = u"Bad state: User settings did not survive installation."_s;

    EXPECT_EQ(storageError({u"--storage-probe-expect"_s, u"Wert-ä"_s}), missing);
    EXPECT_EQ(storageError({u"--storage-probe-write"_s, u"Wert-ä"_s}), QString());
    // A wrong expectation gives the same error as a missing value but leaves the probe in place;
    // otherwise the matching call after it would fail.
    EXPECT_EQ(storageError({u"--storage-probe-expect"_s, u"anders"_s}), missing);
    EXPECT_EQ(storageError({u"--storage-probe-expect"_s, u"Wert-ä"_s}), QString());
    // A matching expectation removes the probe again.
    EXPECT_EQ(QCoro::waitFor(store.read(u"brantel-diagnostics-upgrade-probe"_s)), std::nullopt);
    // Written and expected in one run: the value just written is read back.
    EXPECT_EQ(storageError({u"--storage-probe-write"_s, u"x"_s, u"--storage-probe-expect"_s, u"x"_s}),
              QString());
}

TEST(DesktopDiagnostics, OutputThatCannotBeWrittenEndsWithOne)
{
    QTemporaryDir dir;
    // A plain file where the report's folder should be: not writable, even for the superuser.
    QFile blocker(dir.filePath(u"belegt"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Closing leaves an empty file named like the folder, so no folder can be created at that
    // path.
    blocker.close();
    const QString reportPath = dir.filePath(u"belegt/report.json"_s);
    const Outcome outcome = runDiagnostics(baseArguments(reportPath), reportPath);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.stderrText.contains(u"belegt"_s)) << outcome.stderrText.toStdString();
    EXPECT_TRUE(outcome.reportText.isEmpty());

    // The output option without a path is refused with code 64, distinct from the 1 of a report
    // that could not be written.
    const Outcome missing = runDiagnostics({u"--diagnostics"_s, u"--diagnostics-output"_s}, reportPath);
    EXPECT_EQ(missing.exitCode, 64);
    EXPECT_EQ(missing.stderrText, u"--diagnostics-output is required.\n"_s);
}

// Starts a server per case with its own invoicing settings and checks that the self-test reports
// what that server finds, without putting the token or the service's address into the report.
TEST(DesktopDiagnostics, BackendCheckFailsWhenInvoicingCannotWork)
{
    const QByteArray token = "firm-secret-token-93b1";
    testsupport::InvoicingService service(token);
    QTcpServer closed; // a port that nothing answers once it is closed again
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), because serverPort() gives 0 for a server that no
    // longer listens.
    const QString nobody = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
    closed.close();
    const struct {
        const char *name;
        QString url;
        QByteArray token;
        QString error; // empty: the check passes, with this service
        QString service;
    } cases[] = {
        {"a working service", service.url().toString(), token, {}, u"forwarding"_s},
        {"plain http off this machine",
         u"http://rechnung.example.invalid"_s,
         token,
         u"InvoicingException: misconfigured: Der Rechnungsdienst ist auf dem Server falsch eingerichtet: "
         "INVOICE_NINJA_URL muss mit https:// beginnen."_s,
         {}},
        {"a service that is down",
         nobody,
         token,
         u"InvoicingException: forwarding: Der Rechnungsdienst ist nicht erreichbar. Bitte später erneut versuchen."_s,
         {}},
        {"a token the service refuses",
         service.url().toString(),
         "withdrawn-token-0000",
         u"InvoicingException: forwarding: Der Rechnungsdienst hat den Zugangsschlüssel des Servers "
         u"abgelehnt "
         "(HTTP 401). Bitte den API-Token in INVOICE_NINJA_TOKEN prüfen."_s,
         {}},
    };
    for (const auto &c : cases) {
        // The settings are handed over when the server starts, so each case needs a server of its
        // own.
        testsupport::PrivateServer server(
            {u"INVOICE_NINJA_URL="_s + c.url, u"INVOICE_NINJA_TOKEN="_s + QString::fromUtf8(c.token)});
        ASSERT_TRUE(server.ok());
        QTemporaryDir dir;
        const QString reportPath = dir.filePath(u"report.json"_s);
        const Outcome outcome =
            runDiagnostics(baseArguments(reportPath) << u"--check-backend"_s, reportPath, server.url());
        const QJsonObject check = outcome.check(u"backend_https"_s);
        // An empty error in the table means success: exit code 0, "passed" true and the
        // "invoicing" value compared. Otherwise the code is 1 and the error text has to match.
        EXPECT_EQ(outcome.exitCode, c.error.isEmpty() ? 0 : 1)
            << c.name << ": " << outcome.reportText.toStdString();
        EXPECT_EQ(check.value(u"passed"_s).toBool(), c.error.isEmpty()) << c.name;
        if (c.error.isEmpty())
            EXPECT_EQ(check.value(u"invoicing"_s), c.service) << c.name;
        else
            EXPECT_EQ(check.value(u"error"_s).toString(), c.error) << c.name;
        // neither the token nor the service's address
        EXPECT_FALSE(outcome.reportText.contains(c.token)) << c.name;
        EXPECT_FALSE(outcome.reportText.contains("rechnung.example")) << c.name;
        EXPECT_FALSE(outcome.reportText.contains(service.url().toString().toUtf8())) << c.name;
    }
    // asked once by each server that forwards to it, for nothing but the check of its token
    EXPECT_EQ(service.requests().size(), 2);
    for (const auto &request : service.requests())
        EXPECT_EQ(request.path, "/api/v1/ping");
}

// The health route here answers 200 with the plain body "ok", which says nothing about invoicing.
// The check still passes and records "unknown" instead of failing.
TEST(DesktopDiagnostics, BackendCheckOfAnOlderServerSaysItDoesNotKnow)
{
    HealthServer health(200);
    QTemporaryDir dir;
    const QString reportPath = dir.filePath(u"report.json"_s);
    const Outcome outcome =
        runDiagnostics(baseArguments(reportPath) << u"--check-backend"_s, reportPath, health.url());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.reportText.toStdString();
    EXPECT_EQ(outcome.check(u"backend_https"_s).value(u"invoicing"_s), u"unknown"_s);
}
