#pragma once
#include "core/pocketbase/auth_store.h"
#include "core/pocketbase/client_exception.h"
#include "core/pocketbase/record_model.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <type_traits>

#include <QCoro/QCoroTask>

namespace pb
{

// The options of a request have a constructor of their own, so they are no aggregates: GCC 12
// destroys an aggregate made in braces twice when it is an argument in a co_await expression (a
// default argument `= {}` included), which takes one count too many from what its members share
// (a request's verb then went while Qt's network thread still held it).
struct QueryOptions {
    QueryOptions() = default;
    QString filter;
    QString sort;
    QString expand;
    QString fields;
    bool skipTotal = false;
    QList<QPair<QString, QString>> extra; // further query keys
};

struct ListResult {
    int page = 1;
    int perPage = 0;
    int totalItems = 0;
    int totalPages = 0;
    QList<RecordModel> items;
};

struct AuthResult {
    QString token;
    RecordModel record;
};

// Time limits of one request in milliseconds; 0 means none. connect runs until the request has
// gone out, receive is the longest wait for the next bytes of the answer.
struct RequestLimits {
    int connectMs = 0;
    int receiveMs = 0;
};

struct SendOptions {
    SendOptions() = default; // no aggregate: see QueryOptions
    QByteArray method = "GET";
    QJsonValue body = QJsonValue::Undefined; // sent as JSON when defined
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
};

static_assert(!std::is_aggregate_v<QueryOptions> && !std::is_aggregate_v<SendOptions>);

struct BatchResult {
    int status = 0;
    QJsonValue body;
};

class PbClient;

// The record API of one collection. A light value: it only names the client and the collection,
// and every request copies what it needs, so it may be a temporary in a co_await.
class RecordService
{
public:
    RecordService(PbClient *client, QString collection)
        : m_client(client), m_collection(std::move(collection))
    {
    }

    QCoro::Task<ListResult> getList(int page = 1, int perPage = 30, QueryOptions options = {}) const;
    // Every record, page after page, until a page is shorter than the perPage the server answered with.
    QCoro::Task<QList<RecordModel>> getFullList(QueryOptions options = {}, int batch = 1000) const;
    QCoro::Task<RecordModel> getOne(QString id, QueryOptions options = {}) const;
    QCoro::Task<RecordModel> getFirstListItem(QString filter, QueryOptions options = {}) const;
    QCoro::Task<RecordModel> create(QJsonObject body, QueryOptions options = {}) const;
    QCoro::Task<RecordModel> update(QString id, QJsonObject body, QueryOptions options = {}) const;
    QCoro::Task<> remove(QString id) const;

    // Sign-in of an auth collection.
    QCoro::Task<QString> requestOtp(QString email) const;
    QCoro::Task<AuthResult> authWithOtp(QString otpId, QString code) const;
    QCoro::Task<AuthResult> authRefresh() const;

    QString collection() const { return m_collection; }

private:
    PbClient *m_client;
    QString m_collection;
};

// Several writes sent as one all-or-nothing request.
class Batch
{
public:
    explicit Batch(PbClient *client) : m_client(client) {}
    Batch &create(const QString &collection, const QJsonObject &body, const QString &expand = {});
    Batch &update(const QString &collection, const QString &id, const QJsonObject &body,
                  const QString &expand = {});
    Batch &remove(const QString &collection, const QString &id);
    qsizetype size() const { return m_requests.size(); }
    QCoro::Task<QList<BatchResult>> send() const;

private:
    PbClient *m_client;
    QJsonArray m_requests;
};

// The client of the record server: base address, auth store, one network manager.
// Every request carries Accept-Language: en-US, and the bare token in Authorization while it is valid.
class PbClient : public QObject
{
    Q_OBJECT
public:
    PbClient(const QUrl &baseUrl, std::shared_ptr<AuthStore> authStore, QObject *parent = nullptr);
    // Aborts every request still on its way, so that each waiting coroutine ends with an abort.
    ~PbClient() override;

    RecordService collection(const QString &name) { return RecordService(this, name); }
    Batch createBatch() { return Batch(this); }

    // A custom route; answers the JSON body (Undefined for an empty one).
    QCoro::Task<QJsonValue> send(QString path, SendOptions options = {});
    // A custom route whose answer is bytes (PDF files).
    QCoro::Task<QByteArray> sendBytes(QString path, SendOptions options = {});

    // Files: a short-lived token for protected files and the address of a file.
    QCoro::Task<QString> getFileToken();
    QUrl fileUrl(const RecordModel &record, const QString &filename, const QString &token = {},
                 bool download = false) const;

    AuthStore &authStore() { return *m_authStore; }
    std::shared_ptr<AuthStore> authStoreShared() const { return m_authStore; }
    QUrl baseUrl() const { return m_baseUrl; }
    QUrl buildUrl(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;
    QNetworkAccessManager &network() { return *m_network; }

    // One request; throws ClientException for a transport failure, a limit passed or a status of
    // 400 and above.
    QCoro::Task<QByteArray> request(QByteArray method, QUrl url, QJsonValue body = QJsonValue::Undefined,
                                    QList<QPair<QByteArray, QByteArray>> headers = {},
                                    RequestLimits limits = {});

    // Requests sent and not yet answered.
    int pendingRequests() const { return int(m_inFlight.size()); }

    // How many pages with records the last full read of a list had, by the address of its first
    // page (0 when unknown): a read of the same list asks for that many along with the first.
    int pagesLastRead(const QString &firstPage) const { return m_pagesRead.value(firstPage); }
    void notePagesRead(const QString &firstPage, int pages);

    static QString encodePathSegment(const QString &segment);
    static QList<QPair<QString, QString>> toQuery(const QueryOptions &options);

Q_SIGNALS:
    // A signed-in request met an expired token or the server's 401: the auth store is cleared.
    void sessionExpired();

private:
    void expireSession();

    QList<QPointer<QNetworkReply>> m_inFlight;
    QHash<QString, int> m_pagesRead;
    bool m_closing = false;
    QUrl m_baseUrl;
    std::shared_ptr<AuthStore> m_authStore;
    QNetworkAccessManager *m_network;
};

} // namespace pb
