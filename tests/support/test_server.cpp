#include "support/test_server.h"
#include "support/kept_for_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <stdexcept>

namespace testsupport
{

QJsonValue HttpResult::json() const
{
    const auto doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return {};
}

namespace
{
// One access manager for the fixture's own requests. It is ended by endFixtureRequests() while the
// application object still runs, so that its replies and its network thread are gone before the
// leak check at exit (as a child of qApp it would end only inside the application's destructor).
QNetworkAccessManager *&fixtureManagerSlot()
{
    static QNetworkAccessManager *manager = nullptr;
    return manager;
}

} // namespace

QNetworkAccessManager *fixtureManager()
{
    auto *&manager = fixtureManagerSlot();
    if (!manager)
        manager = new QNetworkAccessManager;
    return manager;
}

void endFixtureRequests()
{
    auto *&manager = fixtureManagerSlot();
    delete manager; // aborts and deletes any reply still on its way
    manager = nullptr;
}

HttpResult httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body,
                       const Headers &headers, int timeoutMs)
{
    QNetworkAccessManager *nam = fixtureManager();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = nam->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpResult result;
    if (!reply->isFinished()) {
        reply->abort();
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    delete reply; // finished or aborted: nothing of it is queued any more
    return result;
}

namespace
{
QHash<QString, QString> readState(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("test server state not found: " + path.toStdString() +
                                 " (run the suite through ctest so the fixture starts the server)");
    for (const auto &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto at = line.indexOf(u'=');
        if (at > 0)
            values.insert(line.left(at), line.mid(at + 1));
    }
    return values;
}
} // namespace

TestServer &TestServer::shared()
{
    static TestServer *server = [] {
        auto *s = new TestServer;
        const auto state =
            readState(qEnvironmentVariable("BRANTEL_TEST_STATE", QStringLiteral(BRANTEL_TEST_STATE_DEFAULT)));
        s->m_url = state.value(QStringLiteral("PB_URL"));
        s->m_otpDir = state.value(QStringLiteral("PB_OTP_DIR"));
        s->m_dataDir = state.value(QStringLiteral("PB_DATA_DIR"));
        s->m_pid = state.value(QStringLiteral("PB_PID")).toLongLong();
        s->m_adminEmail = state.value(QStringLiteral("PB_ADMIN_EMAIL"));
        s->m_adminPassword = state.value(QStringLiteral("PB_ADMIN_PASSWORD"));
        return s;
    }();
    return *server;
}

QString TestServer::adminToken()
{
    if (m_adminToken.isEmpty()) {
        const QJsonObject body{{QStringLiteral("identity"), m_adminEmail},
                               {QStringLiteral("password"), m_adminPassword}};
        const auto result =
            httpRequest("POST", QUrl(m_url + QStringLiteral("/api/admins/auth-with-password")),
                        QJsonDocument(body).toJson(QJsonDocument::Compact));
        m_adminToken = result.object().value(QStringLiteral("token")).toString();
        if (m_adminToken.isEmpty())
            throw std::runtime_error("fixture admin sign-in failed: " + result.body.toStdString());
    }
    return m_adminToken;
}

HttpResult TestServer::admin(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    const QByteArray payload = body.isEmpty() && (method == "GET" || method == "DELETE")
                                   ? QByteArray()
                                   : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return httpRequest(method, QUrl(m_url + path), payload, {{"Authorization", adminToken().toUtf8()}});
}

// What the server logged for the newest refused request to this path: a refusal that is no field
// error answers only "Failed to create record.", and its cause is in the server's request log,
// which the server writes a moment later.
static std::string loggedCauseOf(TestServer &server, const QString &path)
{
    QUrlQuery query;
    query.addQueryItem(
        QStringLiteral("filter"),
        QStringLiteral("data.url ~ '%1' && data.status >= 400 && data.auth = 'admin'").arg(path));
    query.addQueryItem(QStringLiteral("sort"), QStringLiteral("-created"));
    query.addQueryItem(QStringLiteral("perPage"), QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        const auto logs =
            server.admin("GET", QStringLiteral("/api/logs?") + query.toString(QUrl::FullyEncoded));
        const auto items = logs.object().value(QStringLiteral("items")).toArray();
        if (!items.isEmpty()) {
            const auto data = items.first().toObject().value(QStringLiteral("data")).toObject();
            return " (logged: " + QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString() + ")";
        }
        QThread::msleep(200); // the log is the server's, nothing here needs the event loop
    }
    return " (nothing logged)";
}

TestUser TestServer::createUser(const QString &role, const QString &namePrefix)
{
    TestUser user;
    user.email = unique(role) + QStringLiteral("@brantel.test");
    user.name = namePrefix + u' ' + unique();
    user.role = role;
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    const QJsonObject body{
        {QStringLiteral("email"), user.email},  {QStringLiteral("name"), user.name},
        {QStringLiteral("role"), role},         {QStringLiteral("verified"), true},
        {QStringLiteral("password"), password}, {QStringLiteral("passwordConfirm"), password}};
    const auto result = admin("POST", QStringLiteral("/api/collections/users/records"), body);
    if (result.status != 200)
        throw std::runtime_error("creating test user failed: " + result.body.toStdString() +
                                 loggedCauseOf(*this, QStringLiteral("/api/collections/users/records")));
    user.id = result.object().value(QStringLiteral("id")).toString();
    return user;
}

static QString otpFile(const QString &dir, const QString &email)
{
    QString name = email;
    for (auto &ch : name)
        if (!(ch.isLetterOrNumber() || ch == u'@' || ch == u'.' || ch == u'_' || ch == u'-' || ch == u'+'))
            ch = u'_';
    return dir + u'/' + name;
}

void TestServer::clearOtp(const QString &email)
{
    QFile::remove(otpFile(m_otpDir, email));
}

QString TestServer::readOtp(const QString &email, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QString path = otpFile(m_otpDir, email);
    while (timer.elapsed() < timeoutMs) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const auto code = QString::fromUtf8(file.readAll()).trimmed();
            if (code.size() == 6)
                return code;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    throw std::runtime_error("no sign-in code for " + email.toStdString());
}

QJsonObject TestServer::signIn(const QString &email)
{
    clearOtp(email);
    const auto request =
        httpRequest("POST", QUrl(m_url + QStringLiteral("/api/collections/users/request-otp")),
                    QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson());
    const auto otpId = request.object().value(QStringLiteral("otpId")).toString();
    if (otpId.isEmpty())
        throw std::runtime_error("request-otp failed: " + request.body.toStdString());
    const QJsonObject body{{QStringLiteral("otpId"), otpId}, {QStringLiteral("password"), readOtp(email)}};
    const auto auth =
        httpRequest("POST", QUrl(m_url + QStringLiteral("/api/collections/users/auth-with-otp")),
                    QJsonDocument(body).toJson());
    if (auth.status != 200)
        throw std::runtime_error("auth-with-otp failed: " + auth.body.toStdString());
    return auth.object();
}

QJsonObject TestServer::createRecord(const QString &collection, const QJsonObject &body)
{
    const auto result = admin("POST", QStringLiteral("/api/collections/%1/records").arg(collection), body);
    if (result.status != 200)
        throw std::runtime_error(
            "creating " + collection.toStdString() + " failed: " + result.body.toStdString() +
            loggedCauseOf(*this, QStringLiteral("/api/collections/%1/records").arg(collection)));
    return result.object();
}

QJsonObject TestServer::getRecord(const QString &collection, const QString &id)
{
    const auto result = admin("GET", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id));
    if (result.status != 200)
        return {};
    return result.object();
}

void TestServer::createRecords(const QString &collection, const QList<QJsonObject> &bodies)
{
    QNetworkAccessManager *nam = fixtureManager();
    const QUrl url(m_url + QStringLiteral("/api/collections/%1/records").arg(collection));
    const QByteArray token = adminToken().toUtf8();
    int pending = 0;
    int failed = 0;
    QByteArray firstError;
    QEventLoop loop;
    for (const auto &body : bodies) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", token);
        auto *reply = nam->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        ++pending;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                ++failed;
                if (firstError.isEmpty())
                    firstError = reply->readAll();
            }
            reply->deleteLater();
            if (--pending == 0)
                loop.quit();
        });
    }
    if (pending > 0)
        loop.exec();
    if (failed > 0)
        throw std::runtime_error("creating records failed: " + firstError.toStdString());
}

namespace
{
QList<PrivateServer *> &runningServers()
{
    static QList<PrivateServer *> servers;
    return servers;
}

int runFixture(const QStringList &args)
{
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PB_FIXTURE_OWNER"), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(repoRoot() + QStringLiteral("/tests/support/pb_fixture.sh"), args);
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

PrivateServer::PrivateServer(const QStringList &env)
{
    QStringList args{QStringLiteral("start"), m_dir.path()};
    args += env;
    m_running = true;
    runningServers().append(this);
    if (runFixture(args) != 0)
        return;
    const auto state = readState(m_dir.path() + QStringLiteral("/server.env"));
    m_url = state.value(QStringLiteral("PB_URL"));
    m_otpDir = state.value(QStringLiteral("PB_OTP_DIR"));
    m_dataDir = state.value(QStringLiteral("PB_DATA_DIR"));
    m_pid = state.value(QStringLiteral("PB_PID")).toLongLong();
    m_adminEmail = state.value(QStringLiteral("PB_ADMIN_EMAIL"));
    m_adminPassword = state.value(QStringLiteral("PB_ADMIN_PASSWORD"));
    m_ok = !m_url.isEmpty();
}

PrivateServer::~PrivateServer()
{
    stop();
}

void PrivateServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    runningServers().removeAll(this);
    runFixture({QStringLiteral("stop"), m_dir.path()}); // removes the folder as well
}

void stopPrivateServers()
{
    const auto servers = runningServers();
    for (auto *server : servers)
        server->stop();
}

namespace
{
QList<std::shared_ptr<void>> &keptForRun()
{
    static QList<std::shared_ptr<void>> kept;
    return kept;
}
} // namespace

void detail::keep(std::shared_ptr<void> object)
{
    keptForRun().append(std::move(object));
}

void endKeptForRun()
{
    auto &kept = keptForRun();
    while (!kept.isEmpty())
        kept.takeLast().reset();
}

QString unique(const QString &prefix)
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString suffix;
    for (int i = 0; i < 10; ++i)
        suffix += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return prefix.isEmpty() ? suffix : prefix + u'-' + suffix;
}

namespace detail
{
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace detail

void await(QCoro::Task<> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

QString repoRoot()
{
    return qEnvironmentVariable("BRANTEL_REPO_ROOT", QStringLiteral(BRANTEL_REPO_ROOT_DEFAULT));
}

} // namespace testsupport
