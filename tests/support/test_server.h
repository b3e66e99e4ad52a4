#pragma once
// Access to the record server that the CTest fixture started for this run, plus small
// synchronous HTTP helpers for arranging and inspecting data. The fixture's administrator
// account is for arranging and inspecting only, never for what is under test.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace testsupport
{

struct HttpResult {
    int status = 0;
    QByteArray body;
    QJsonValue json() const;
    QJsonObject object() const { return json().toObject(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A blocking request through a nested event loop (tests only).
HttpResult httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                       const Headers &headers = {}, int timeoutMs = 15000);

struct TestUser {
    QString id;
    QString email;
    QString name;
    QString role;
};

// The id of a record as the server answered it.
inline QString idOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("id")).toString();
}

class TestServer
{
public:
    // The fixture's server (BRANTEL_TEST_STATE names its state file).
    static TestServer &shared();

    QString url() const { return m_url; }
    // Where the SMTP server on loopback that the server's mail settings point at keeps every mail
    // (scripts/mail-sink), and its port.
    QString mailDir() const { return m_mailDir; }
    int smtpPort() const { return m_smtpPort; }
    // The server's data folder (its database is data.db there).
    QString dataDir() const { return m_dataDir; }
    // The server's process id (0 when unknown).
    qint64 pid() const { return m_pid; }

    QString adminToken();
    // Request with the fixture administrator's token; path starts with /api/.
    HttpResult admin(const QByteArray &method, const QString &path, const QJsonObject &body = {});

    // A new users record with a unique e-mail address.
    TestUser createUser(const QString &role, const QString &namePrefix = QStringLiteral("Test"));
    // The code of the newest sign-in mail to this address (waits up to timeoutMs for one to arrive).
    QString readOtp(const QString &email, int timeoutMs = 5000);
    // Forgets the mails to this address so far, so that readOtp waits for the next one.
    void clearOtp(const QString &email);
    // The mails the SMTP server took for this address, oldest first, as scripts/mail-sink keeps
    // them (subject, from, to, text, headers, attachments with their bytes in base64).
    QList<QJsonObject> mailsTo(const QString &email) const;
    // The SMTP server refuses (550) every mail to this address from now on, or takes them again.
    void refuseMailTo(const QString &email, bool refuse = true);
    // Points the server's mail settings at another SMTP port of loopback (0: back to its own).
    void setSmtpPort(int port);
    // Signs in by one-time code through the hooks; returns {token, record}.
    QJsonObject signIn(const QString &email);

    // Creates a record as the fixture admin and returns it.
    QJsonObject createRecord(const QString &collection, const QJsonObject &body);
    QJsonObject getRecord(const QString &collection, const QString &id);
    // Creates many records at once (requests run in parallel); throws when any fails.
    void createRecords(const QString &collection, const QList<QJsonObject> &bodies);
    // The same records for a list of tens of thousands: the first ones (up to the size of a
    // benchmark's own list) through the record API; the rest written straight into the server's
    // data file as the values the API stored for those, converted the same way. The conversion is
    // first tried on the API-made ones: where it would not give back what the API stored, the rest
    // go through the API as well. The database's triggers hold for every row; the hooks' checks
    // run for the API-made ones only. Throws when a write fails.
    void seedRecords(const QString &collection, const QList<QJsonObject> &bodies);
    // Runs an SQL script on the server's data file beside the server (sqlite3, one line per row of
    // output, columns split by "|"); throws when it fails.
    QByteArray sql(const QByteArray &script);

protected:
    TestServer() = default;
    QString m_url;
    QString m_mailDir;
    int m_smtpPort = 0;
    QString m_dataDir;
    qint64 m_pid = 0;
    QString m_adminEmail;
    QString m_adminPassword;
    QString m_adminToken;
};

// A server of its own for a test that needs other server settings (say a short code lifetime).
// It ends with the object, at the latest when the test process ends (stopPrivateServers(), or
// the fixture's watch on the process when it ends otherwise), and its folder goes with it.
class PrivateServer : public TestServer
{
public:
    explicit PrivateServer(const QStringList &env = {});
    ~PrivateServer();
    bool ok() const { return m_ok; }
    void stop();

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    bool m_running = false;
};

// Stops every private server still running (the test main calls it before the process ends).
void stopPrivateServers();
// The access manager of httpRequest() and the record helpers, for tests that send requests of
// their own: it ends with endFixtureRequests(), so nothing of it is left for the leak check.
QNetworkAccessManager *fixtureManager();
// Ends the access manager of httpRequest() and the record helpers; the test main calls it once the
// tests have run, before the application object goes.
void endFixtureRequests();

// A unique suffix for record names and e-mail addresses.
QString unique(const QString &prefix = {});

// The repository's root folder.
QString repoRoot();

namespace detail
{
// QCoro::waitFor never returns when its task throws: catch inside, rethrow after the loop.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error)
{
    try {
        auto result = co_await std::move(task);
        value->emplace(std::move(result));
    } catch (...) {
        *error = std::current_exception();
    }
}
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error);
} // namespace detail

// Runs a task to completion in a nested event loop and returns its value (rethrows its exception).
template <typename T> T await(QCoro::Task<T> &&task)
{
    std::optional<T> value;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), &value, &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}
void await(QCoro::Task<> &&task);

} // namespace testsupport
