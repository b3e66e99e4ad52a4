/*
 * Talks to a record server for the tests over blocking HTTP, and goes around the API to its mail
 * folder and SQLite file where needed. Where the server listens and how to sign in as admin come
 * from a key=value state file: the shared server expects one to exist, a private server first has
 * the fixture script start it. Signing in a user runs from the code request through the mailed
 * file to the token. Bulk seeding posts a sample, checks on it that directly inserted rows come
 * out the same, and then inserts the remainder. The access manager, the private servers and the
 * objects kept for the run are process-wide and each has a function that ends them.
 */
#include "support/test_server.h"
#include "support/kept_for_run.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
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
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace testsupport
{

// A body that is empty or does not parse gives a null value instead of an error, so callers look
// at the status or at a missing key.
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
    // Handed out as a reference to the pointer, so that one caller can fill the slot and another
    // can delete the manager and empty it again.
    static QNetworkAccessManager *manager = nullptr;
    return manager;
}

} // namespace

// Made on first use and without a parent, so it lives until endFixtureRequests(). A request after
// that makes a new manager, which needs ending again.
QNetworkAccessManager *fixtureManager()
{
    auto *&manager = fixtureManagerSlot();
    if (!manager)
        manager = new QNetworkAccessManager;
    return manager;
}

// Works when no request was ever made and when called twice, since deleting null does nothing. The
// slot has to be nulled, or fixtureManager() would hand out the deleted object.
void endFixtureRequests()
{
    auto *&manager = fixtureManagerSlot();
    delete manager; // aborts and deletes any reply still on its way
    manager = nullptr;
}

// Blocks the caller in a nested event loop, so timers and queued events of the program under test
// go on meanwhile. It does not throw on a network failure: without a response the status attribute
// is unset and toInt() makes it 0, which callers see as "not 200".
HttpResult httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body,
                       const Headers &headers, int timeoutMs)
{
    QNetworkAccessManager *nam = fixtureManager();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Set after the default content type, so a caller's own Content-Type replaces it.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = nam->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context: when the reply comes first, the shot still pending is
    // dropped with the loop and cannot fire into a dead object.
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
// Cuts each line at its first '=', so a value may contain more of them: "A=b=c" gives A the value
// "b=c". Lines without a key are skipped, and of a repeated key the last one counts.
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

// Filled once, at the first call; if readState() throws, the static stays unset and the next call
// tries again. Keys missing from the file give empty strings and zeros here, not an error.
TestServer &TestServer::shared()
{
    static TestServer *server = [] {
        auto *s = new TestServer;
        const auto state =
            readState(qEnvironmentVariable("BRANTEL_TEST_STATE", QStringLiteral(BRANTEL_TEST_STATE_DEFAULT)));
        s->m_url = state.value(QStringLiteral("PB_URL"));
        s->m_mailDir = state.value(QStringLiteral("PB_MAIL_DIR"));
        s->m_smtpPort = state.value(QStringLiteral("PB_SMTP_PORT")).toInt();
        s->m_dataDir = state.value(QStringLiteral("PB_DATA_DIR"));
        s->m_pid = state.value(QStringLiteral("PB_PID")).toLongLong();
        s->m_adminEmail = state.value(QStringLiteral("PB_ADMIN_EMAIL"));
        s->m_adminPassword = state.value(QStringLiteral("PB_ADMIN_PASSWORD"));
        s->m_adminToken = state.value(QStringLiteral("PB_ADMIN_TOKEN"));
        return s;
    }();
    return *server;
}

// A token from the state file is used as it stands. Only when there is none does this sign in with
// the admin's password, and the token is then kept for later calls.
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

// GET and DELETE without a body send no payload, while a POST or PATCH with an empty body still
// sends "{}". Every status is handed back, so the caller has to check it.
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
    // `~` finds the path anywhere in the logged url, and newest first with one entry per page
    // leaves the latest refusal of an admin request.
    QUrlQuery query;
    query.addQueryItem(
        QStringLiteral("filter"),
        QStringLiteral("data.url ~ '%1' && data.status >= 400 && data.auth = 'admin'").arg(path));
    query.addQueryItem(QStringLiteral("sort"), QStringLiteral("-created"));
    query.addQueryItem(QStringLiteral("perPage"), QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    // Asks at once and then about every 200 ms for up to five seconds. A failed log request counts
    // as nothing logged yet, because this only adds to a message about an earlier failure.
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

// The random part keeps address and name apart from those of other tests on the same server. The
// password is random too and is not handed back: tests sign in with the mailed code through
// signIn().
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

namespace
{
// The mails of the mail sink to one address: their files, oldest first.
QStringList mailFiles(const QString &dir, const QString &email)
{
    // The file name ends in the hex of the lower-case address, which holds no wildcard characters.
    // The dash before it keeps longer addresses out: "ab" looks for "-6162.json", which the
    // "-786162.json" of "xab" does not match. Oldest first holds as far as the part before the
    // suffix sorts by time.
    const QString suffix = u'-' + QString::fromLatin1(email.toLower().toUtf8().toHex()) + u".json";
    QStringList files = QDir(dir).entryList({u'*' + suffix}, QDir::Files, QDir::Name);
    for (auto &file : files)
        file = dir + u'/' + file;
    return files;
}

// None for a file that cannot be opened or does not hold a whole JSON object, so a mail still
// being written is passed over and found by a later look.
std::optional<QJsonObject> readMail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? std::optional(doc.object()) : std::nullopt;
}
} // namespace

// Removes all mails to the address, not just those with a code, so mailsTo() starts from nothing
// afterwards as well.
void TestServer::clearOtp(const QString &email)
{
    for (const auto &file : mailFiles(m_mailDir, email))
        QFile::remove(file);
}

// Unreadable files are left out, so the count can be behind for a moment while a mail is being
// written.
QList<QJsonObject> TestServer::mailsTo(const QString &email) const
{
    QList<QJsonObject> mails;
    for (const auto &file : mailFiles(m_mailDir, email))
        if (auto mail = readMail(file))
            mails.append(*mail);
    return mails;
}

// The mark is an empty file named after the plain lower-case address, not its hex form. Opening it
// for writing creates it, but not its folder, which has to exist. Lifting a refusal that was not
// set does nothing.
void TestServer::refuseMailTo(const QString &email, bool refuse)
{
    const QString path = m_mailDir + u"/refuse/" + email.toLower();
    if (!refuse) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot refuse mail to " + email.toStdString());
}

// Port 0 goes back to the port from the state file. The setting belongs to the server and outlasts
// the calling test, so a test that changes it has to set it back.
void TestServer::setSmtpPort(int port)
{
    const QJsonObject smtp{{QStringLiteral("enabled"), true},
                           {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("port"), port == 0 ? m_smtpPort : port},
                           {QStringLiteral("tls"), false}};
    const auto result =
        admin("PATCH", QStringLiteral("/api/settings"), QJsonObject{{QStringLiteral("smtp"), smtp}});
    if (result.status != 200)
        throw std::runtime_error("mail settings not taken: " + result.body.toStdString());
}

// Polls the mail folder until the timeout and throws when no code has come. The pattern wants
// exactly six digits after the label's colon: "Anmeldecode: 012345" gives "012345", seven digits
// give no match. The code stays a string, so a leading zero survives.
QString TestServer::readOtp(const QString &email, int timeoutMs)
{
    static const QRegularExpression code(QStringLiteral("Anmeldecode[^:\\n]*:\\s*(\\d{6})\\b"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList files = mailFiles(m_mailDir, email);
        // From the newest mail back, so of several codes the last one sent is taken.
        for (auto it = files.crbegin(); it != files.crend(); ++it) {
            const auto mail = readMail(*it);
            const auto found = code.match(mail ? mail->value(QStringLiteral("text")).toString() : QString());
            if (found.hasMatch())
                return found.captured(1);
        }
        // The request that causes the mail may come from the program under test in this same
        // thread, and without running its events it might never be sent.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    throw std::runtime_error("no sign-in code for " + email.toStdString());
}

// The old mails go before the new code is requested: otherwise readOtp() could return an earlier
// code at once, which does not belong to this otpId. The answer holds the token and the user's
// record.
QJsonObject TestServer::signIn(const QString &email)
{
    clearOtp(email);
    const auto request =
        httpRequest("POST", QUrl(m_url + QStringLiteral("/api/collections/users/request-otp")),
                    QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson());
    // The missing id stands for every kind of failure, including no response at all, so the status
    // needs no check of its own.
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

// Throws on any refusal, with the server's logged cause added; waiting for that log entry can take
// some seconds more.
QJsonObject TestServer::createRecord(const QString &collection, const QJsonObject &body)
{
    const auto result = admin("POST", QStringLiteral("/api/collections/%1/records").arg(collection), body);
    if (result.status != 200)
        throw std::runtime_error(
            "creating " + collection.toStdString() + " failed: " + result.body.toStdString() +
            loggedCauseOf(*this, QStringLiteral("/api/collections/%1/records").arg(collection)));
    return result.object();
}

// Anything but 200 gives an empty object instead of an exception, so a test can also ask whether a
// record is gone.
QJsonObject TestServer::getRecord(const QString &collection, const QString &id)
{
    const auto result = admin("GET", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id));
    if (result.status != 200)
        return {};
    return result.object();
}

namespace
{
// Posts every body as the fixture admin, the requests in parallel; the answers in the order of the
// bodies. Throws when any is refused.
QList<QJsonObject> postRecords(const QString &url, const QByteArray &token, const QList<QJsonObject> &bodies)
{
    QNetworkAccessManager *nam = fixtureManager();
    // Sized beforehand, so each handler writes to its own index whatever order the replies finish
    // in.
    QList<QJsonObject> answers(bodies.size());
    int pending = 0;
    int failed = 0;
    QByteArray firstError;
    QEventLoop loop;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", token);
        auto *reply = nam->post(request, QJsonDocument(bodies.at(i)).toJson(QJsonDocument::Compact));
        ++pending;
        // The handler holds locals by reference, which works because the function does not return
        // before the last reply has been counted. The reply is inside its own signal here, hence
        // deleteLater() and not delete.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            const QByteArray body = reply->readAll();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                ++failed;
                if (firstError.isEmpty())
                    firstError = body;
            } else {
                answers[i] = QJsonDocument::fromJson(body).object();
            }
            reply->deleteLater();
            if (--pending == 0)
                loop.quit();
        });
    }
    // With no bodies nothing would ever quit the loop, so it is not entered.
    if (pending > 0)
        loop.exec();
    // One refusal does not hold back the others: records that were accepted stay on the server
    // when this throws.
    if (failed > 0)
        throw std::runtime_error("creating records failed: " + firstError.toStdString());
    return answers;
}

// Doubles each quote, as SQL wants it: it's becomes 'it''s'. The copy is there because replace()
// changes the string it is called on.
QString sqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// What the server stores for a value of a field as the record API takes it (the body's value or the
// API's answer), as an SQL literal; none for a kind of field this does not know.
std::optional<QString> storedLiteral(const QJsonObject &field, const QJsonValue &value)
{
    // An undefined value, a field the record does not have, is written as the empty value of its
    // kind: empty text, 0, false or an empty list. A value of the wrong JSON type gives none,
    // which sends the caller back to the record API.
    const QString type = field.value(u"type").toString();
    const QJsonObject options = field.value(u"options").toObject();
    const auto json = [](const QJsonValue &v) {
        return v.isArray() ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    };
    if (type == u"text" || type == u"email" || type == u"url" || type == u"editor")
        return value.isString() || value.isUndefined() ? std::optional(sqlText(value.toString()))
                                                       : std::nullopt;
    // 17 significant digits are enough for a double to read back as exactly the same number.
    if (type == u"number")
        return value.isDouble() || value.isUndefined()
                   ? std::optional(QString::number(value.toDouble(), 'g', 17))
                   : std::nullopt;
    if (type == u"bool")
        return value.isBool() || value.isUndefined() ? std::optional(QString(value.toBool() ? u'1' : u'0'))
                                                     : std::nullopt;
    if (type == u"select" || type == u"relation" || type == u"file") {
        // Decides between plain text and a JSON list. Without a maxSelect a relation holds many
        // and a select or file one; otherwise anything above 1 means many. A list given to a
        // single field is not converted.
        const QJsonValue most = options.value(u"maxSelect");
        const bool many = most.isNull() || most.isUndefined() ? type == u"relation" : most.toInt() > 1;
        if (value.isArray())
            return many ? std::optional(sqlText(json(value))) : std::nullopt;
        if (!value.isString() && !value.isUndefined())
            return std::nullopt;
        if (!many)
            return sqlText(value.toString());
        // A lone string for a field of many becomes a list of one, "a" to ["a"], and an empty
        // string becomes [].
        return sqlText(json(value.toString().isEmpty() ? QJsonArray() : QJsonArray{value}));
    }
    if (type == u"date") {
        if (!value.isString() && !value.isUndefined())
            return std::nullopt;
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return sqlText(QString());
        QDateTime when = QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
        if (!when.isValid()) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (!day.isValid())
                return std::nullopt;
            when = QDateTime(day, QTime(0, 0), QTimeZone::utc());
        }
        // Brought to UTC with milliseconds and a Z, so 10:30 at +02:00 is written as
        // 08:30:00.000Z. The trial in seedRecords() compares stored texts, so another spelling of
        // the same moment would count as a difference.
        return sqlText(when.toUTC().toString(u"yyyy-MM-dd HH:mm:ss.zzz'Z'"));
    }
    // Null and left out both become SQL NULL. Bare strings, numbers and booleans are not
    // converted, only lists and objects.
    if (type == u"json") {
        if (value.isNull() || value.isUndefined())
            return QStringLiteral("NULL");
        return value.isArray() || value.isObject() ? std::optional(sqlText(json(value))) : std::nullopt;
    }
    return std::nullopt;
}

// Ids are not checked against existing ones; with 36 possible characters in 15 places a clash is
// not to be expected.
QString newRecordId()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    for (int i = 0; i < 15; ++i)
        id += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return id;
}

// Runs the script with the sqlite3 shell on the data file; its output, or none when it failed.
std::optional<QByteArray> runSql(const QString &database, const QByteArray &script, QByteArray *error)
{
    // -bail makes the shell stop with an error code at the first failing statement; without it the
    // script would run on to its COMMIT. A transaction left open that way is rolled back when the
    // shell ends.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-batch"), database});
    if (!shell.waitForStarted(10000)) {
        *error = "sqlite3 did not start";
        return std::nullopt;
    }
    // the server writes the same file meanwhile (its request log lives in another one)
    shell.write(".timeout 60000\n" + script);
    // The shell reads its script from standard input and ends at end of file, so without this the
    // wait below would last until its timeout.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000) || shell.exitStatus() != QProcess::NormalExit ||
        shell.exitCode() != 0) {
        *error = shell.readAllStandardError();
        return std::nullopt;
    }
    return shell.readAllStandardOutput();
}

} // namespace

// Goes straight to the data file, past the server's rules and hooks. Statements before a failing
// one stay in effect unless the script opens a transaction itself.
QByteArray TestServer::sql(const QByteArray &script)
{
    QByteArray error;
    const auto output = runSql(m_dataDir + QStringLiteral("/data.db"), script, &error);
    if (!output)
        throw std::runtime_error("the SQL script failed: " + error.toStdString());
    return *output;
}

// The requests run in parallel, so the order of creation need not be the order of the bodies. The
// answers are dropped, but a refusal still throws.
void TestServer::createRecords(const QString &collection, const QList<QJsonObject> &bodies)
{
    postRecords(m_url + QStringLiteral("/api/collections/%1/records").arg(collection), adminToken().toUtf8(),
                bodies);
}

// Of 12000 bodies the first 5000 go through the API and 7000 are left for direct inserts. If the
// collection, a value or the trial does not fit, those 7000 go through the API as well: slower,
// but with the same records.
void TestServer::seedRecords(const QString &collection, const QList<QJsonObject> &bodies)
{
    // as many as a list benchmark makes by default, all through the API
    constexpr qsizetype throughApi = 5000;
    const QList<QJsonObject> sample = bodies.mid(0, throughApi);
    const QList<QJsonObject> rest = bodies.mid(sample.size());
    const QList<QJsonObject> answers = postRecords(
        m_url + QStringLiteral("/api/collections/%1/records").arg(collection), adminToken().toUtf8(), sample);
    if (rest.isEmpty())
        return;
    // Posts the whole remainder, so the caller has to return right after it, and it may be called
    // only while none of the remainder is written.
    const auto viaApi = [&](const std::string &why) {
        std::fprintf(stderr, "seeding %s through the record API: %s\n", qPrintable(collection), why.c_str());
        createRecords(collection, rest);
    };

    // Other types do not fit plain inserts from the schema: an auth collection has columns beyond
    // it, and a view has no rows of its own.
    const auto described = admin("GET", QStringLiteral("/api/collections/%1").arg(collection));
    if (described.status != 200 || described.object().value(u"type").toString() != u"base")
        return viaApi("not a base collection");
    const QJsonArray fields = described.object().value(u"schema").toArray();
    const QString table = described.object().value(u"name").toString();
    // rowOf() gives its values in this same order, id first and then the schema's fields. Columns
    // not named here take the table's defaults.
    QString columns = QStringLiteral("\"id\"");
    for (const auto &field : fields)
        columns += QStringLiteral(", \"%1\"").arg(field.toObject().value(u"name").toString());
    // a field a body leaves out takes what the API stored for the first API-made one that left it out
    QHash<QString, QJsonValue> leftOut;
    // When each sample body has the field, no entry is made for it, and rowOf() gives up on a
    // later body that lacks it.
    for (const auto &field : fields) {
        const QString name = field.toObject().value(u"name").toString();
        for (qsizetype i = 0; i < sample.size(); ++i)
            if (!sample.at(i).contains(name)) {
                leftOut.insert(name, answers.at(i).value(name));
                break;
            }
    }
    // An empty result means failure, with the reason in `why`. The two cannot be confused, since a
    // finished row starts with the quoted id.
    const auto rowOf = [&](const QJsonObject &body, const QString &id, std::string *why) -> QString {
        QString row = sqlText(id);
        for (const auto &entry : fields) {
            const QJsonObject field = entry.toObject();
            const QString name = field.value(u"name").toString();
            if (!body.contains(name) && !leftOut.contains(name)) {
                *why = "no API-made record leaves out " + name.toStdString();
                return {};
            }
            const auto literal =
                storedLiteral(field, body.contains(name) ? body.value(name) : leftOut.value(name));
            if (!literal) {
                *why = "the value of " + name.toStdString() + " is of a kind this does not convert";
                return {};
            }
            row += u", " + *literal;
        }
        return row;
    };
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (").arg(table, columns);

    // The trial: the API-made ones written again under new ids, compared field by field with what the
    // API stored, and taken back.
    QByteArray trial = "BEGIN IMMEDIATE;\nCREATE TEMP TABLE trial_pairs (made TEXT, copy TEXT);\n";
    std::string why;
    // Built from the bodies as sent, not from the answers, so whatever the server changes or adds
    // while saving shows up as a difference.
    for (qsizetype i = 0; i < sample.size(); ++i) {
        const QString copy = newRecordId();
        const QString row = rowOf(sample.at(i), copy, &why);
        if (row.isEmpty())
            return viaApi(why);
        trial += (insert + row +
                  QStringLiteral(");\nINSERT INTO trial_pairs VALUES (%1, %2);\n")
                      .arg(sqlText(idOf(answers.at(i))), sqlText(copy)))
                     .toUtf8();
    }
    // Prints the name of a field once if any pair differs in it. IS NOT treats two NULLs as equal,
    // where != would give NULL and miss a NULL against a value. typeof() catches values that
    // compare equal but are stored differently, such as 1 and 1.0.
    for (const auto &field : fields) {
        const QString name = field.toObject().value(u"name").toString();
        trial +=
            QStringLiteral("SELECT %1 FROM trial_pairs p JOIN \"%2\" m ON m.id = p.made JOIN \"%2\" c ON "
                           "c.id = p.copy WHERE m.\"%3\" IS NOT c.\"%3\" OR typeof(m.\"%3\") != "
                           "typeof(c.\"%3\") LIMIT 1;\n")
                .arg(sqlText(name), table, name)
                .toUtf8();
    }
    // Takes back the copies and the temporary table, so the trial leaves only its printed names.
    trial += "ROLLBACK;\n";
    QByteArray error;
    const auto differs = runSql(m_dataDir + QStringLiteral("/data.db"), trial, &error);
    if (!differs)
        return viaApi("the trial failed: " + error.toStdString());
    if (!differs->trimmed().isEmpty())
        return viaApi("the copies would differ in " + differs->trimmed().replace('\n', ", ").toStdString());

    QByteArray script = "BEGIN IMMEDIATE;\n";
    // The whole script is built before any of it runs, so a value that cannot be converted, even
    // in the last body, still leaves the way through the API open.
    for (const auto &body : rest) {
        const QString row = rowOf(body, newRecordId(), &why);
        if (row.isEmpty())
            return viaApi(why);
        script += (insert + row + QStringLiteral(");\n")).toUtf8();
    }
    script += "COMMIT;\n";
    // From here a failure throws instead of going through the API. The single transaction leaves
    // none of the remainder behind, but the sample posted earlier stays.
    if (!runSql(m_dataDir + QStringLiteral("/data.db"), script, &error))
        throw std::runtime_error("writing " + collection.toStdString() +
                                 " into the data file failed: " + error.toStdString());
}

namespace
{
// Plain pointers that own nothing: the constructor adds a server and stop() takes it out again.
QList<PrivateServer *> &runningServers()
{
    static QList<PrivateServer *> servers;
    return servers;
}

// Gives the script's exit code, or -1 when it did not start, crashed or took longer than two
// minutes. The script's own output goes to the test's output.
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
    // Noted as running before the script is called, so that a start that fails halfway is still
    // stopped and its folder removed.
    m_running = true;
    runningServers().append(this);
    if (runFixture(args) != 0)
        return;
    const auto state = readState(m_dir.path() + QStringLiteral("/server.env"));
    m_url = state.value(QStringLiteral("PB_URL"));
    m_mailDir = state.value(QStringLiteral("PB_MAIL_DIR"));
    m_smtpPort = state.value(QStringLiteral("PB_SMTP_PORT")).toInt();
    m_dataDir = state.value(QStringLiteral("PB_DATA_DIR"));
    m_pid = state.value(QStringLiteral("PB_PID")).toLongLong();
    m_adminEmail = state.value(QStringLiteral("PB_ADMIN_EMAIL"));
    m_adminPassword = state.value(QStringLiteral("PB_ADMIN_PASSWORD"));
    m_adminToken = state.value(QStringLiteral("PB_ADMIN_TOKEN"));
    // Reached only after a successful start; a failed script returns early without an exception,
    // so a test has to ask whether the server is up.
    m_ok = !m_url.isEmpty();
}

PrivateServer::~PrivateServer()
{
    stop();
}

// The flag makes a second call do nothing, so the destructor can follow stopPrivateServers()
// without running the script again.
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
    // A copy, because each stop() takes its server out of the list this would otherwise be walking
    // through.
    const auto servers = runningServers();
    for (auto *server : servers)
        server->stop();
}

namespace
{
// A shared_ptr<void> remembers how to delete the type it was made from, so objects of different
// types can share one list.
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

// Ends the newest first, since a later object may rely on an earlier one. Each leaves the list
// before it is released, so anything its destructor adds is still picked up by the loop. An object
// also held elsewhere lives on until that holder lets go.
void endKeptForRun()
{
    auto &kept = keptForRun();
    while (!kept.isEmpty())
        kept.takeLast().reset();
}

// "site" gives "site-" and ten random characters, an empty prefix the characters alone. Being
// random and not counted, names from separate test processes on one server do not meet.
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
// Carries an exception out of the coroutine as a value. `error` has to outlive the coroutine,
// which await() ensures by blocking until it is done.
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace detail

// Runs the event loop until the task ends and then throws the task's exception in the caller, so a
// test can expect it like that of an ordinary call.
void await(QCoro::Task<> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

// The built-in path counts only when the variable is not set at all. runFixture() finds its script
// through this, so a wrong value also keeps private servers from starting.
QString repoRoot()
{
    return qEnvironmentVariable("BRANTEL_REPO_ROOT", QStringLiteral(BRANTEL_REPO_ROOT_DEFAULT));
}

} // namespace testsupport
