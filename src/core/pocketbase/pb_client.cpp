#include "core/pocketbase/pb_client.h"

#include <QTimer>

#include "core/pocketbase/page_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

namespace pb
{

namespace
{

QJsonValue parseJson(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return QJsonValue::Undefined;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue::Undefined;
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue::Undefined;
}

QString recordsPath(const QString &collection)
{
    return QStringLiteral("/api/collections/") + PbClient::encodePathSegment(collection) +
           QStringLiteral("/records");
}

QString recordPath(const QString &collection, const QString &id)
{
    return recordsPath(collection) + u'/' + PbClient::encodePathSegment(id);
}

QList<RecordModel> toRecords(const QJsonArray &items)
{
    QList<RecordModel> records;
    records.reserve(items.size());
    for (const auto &item : items)
        records.append(RecordModel(item.toObject()));
    return records;
}

ListResult toListResult(const QJsonObject &object)
{
    ListResult result;
    result.page = object.value(QStringLiteral("page")).toInt();
    result.perPage = object.value(QStringLiteral("perPage")).toInt();
    result.totalItems = object.value(QStringLiteral("totalItems")).toInt();
    result.totalPages = object.value(QStringLiteral("totalPages")).toInt();
    result.items = toRecords(object.value(QStringLiteral("items")).toArray());
    return result;
}

QUrl listUrl(PbClient *client, const QString &collection, int page, int perPage, const QueryOptions &options)
{
    auto query = PbClient::toQuery(options);
    query.prepend({QStringLiteral("perPage"), QString::number(perPage)});
    query.prepend({QStringLiteral("page"), QString::number(page)});
    return client->buildUrl(recordsPath(collection), query);
}

// Free coroutines taking everything by value: nothing they use can go away while they wait.
QCoro::Task<ListResult> listPage(PbClient *client, QString collection, int page, int perPage,
                                 QueryOptions options)
{
    const auto url = listUrl(client, collection, page, perPage, options);
    const QByteArray method = "GET";
    const auto bytes = co_await client->request(method, url);
    co_return toListResult(parseJson(bytes).toObject());
}

// The page count of a counted page, read from the fields the server writes before the items, so
// that the pages after it can be asked for before its items are decoded; none when the answer is
// not laid out that way.
std::optional<int> countedPages(const QByteArray &bytes)
{
    const qsizetype items = bytes.indexOf(",\"items\":");
    if (items < 0 || items > 200)
        return std::nullopt;
    const QJsonObject head = parseJson(bytes.left(items) + '}').toObject();
    const QJsonValue pages = head.value(QStringLiteral("totalPages"));
    if (!pages.isDouble())
        return std::nullopt;
    return pages.toInt();
}

// How many pages of a full list are on their way at once.
constexpr int parallelPages = 4;

// One page of a full list on its way. One asked before the first page had counted the list (as many
// as the last read of the list had) may show the list as it was before that count: it is taken only
// when it holds what the count makes of that page, and is asked anew otherwise.
struct TravellingPage {
    int page = 0;
    bool early = false;
    QCoro::Task<ListResult> task;
};

// The pages of one full list after its first: asked for in order, at most parallelPages on their way,
// and each one that arrives makes room for the next before it is decoded.
struct PageWindow : std::enable_shared_from_this<PageWindow> {
    PbClient *client = nullptr;
    QString collection;
    QueryOptions options;
    int batch = 0;
    int next = 2;
    int counted = 0; // the pages the first one counted, or the last read's pages until it is in
    bool firstIn = false;
    int fullLast = 0; // the last counted page when the count fills it
    int travelling = 0;
    bool closed = false; // the list has its last page or its failure: no more are asked for
    std::deque<TravellingPage> pages;

    // up to the counted pages; past them the reader asks one at a time
    void fill()
    {
        while (!closed && travelling < parallelPages && next <= counted)
            ask();
    }
    void ask()
    {
        const int page = next++;
        pages.push_back({page, !firstIn, windowPage(shared_from_this(), page)});
    }

    static QCoro::Task<ListResult> windowPage(std::shared_ptr<PageWindow> window, int page)
    {
        ++window->travelling;
        const QByteArray method = "GET";
        const auto url = listUrl(window->client, window->collection, page, window->batch, window->options);
        QByteArray bytes;
        try {
            bytes = co_await window->client->request(method, url);
        } catch (...) {
            --window->travelling;
            window->closed = true; // the list fails with this page: no more are asked for
            throw;
        }
        --window->travelling;
        window->fill();
        // past a last counted page that the count fills, the next one is asked once it is in, as
        // the reader would ask it once it had decoded this one
        if (page == window->fullLast && window->next == page + 1 && !window->closed)
            window->ask();
        co_return toListResult(parseJson(bytes).toObject());
    }
};

// Awaits every page still on its way and drops it, so that no request outlives the list.
QCoro::Task<> dropPages(std::shared_ptr<PageWindow> window)
{
    const bool closed = window->closed;
    window->closed = true;
    while (!window->pages.empty()) {
        auto page = std::move(window->pages.front().task);
        window->pages.pop_front();
        try {
            co_await std::move(page);
        } catch (...) {
            // the list has its outcome already, or the page is asked anew
        }
    }
    window->closed = closed;
}

QCoro::Task<> drainPages(std::shared_ptr<PageWindow> window)
{
    window->closed = true;
    co_await dropPages(window);
}

QCoro::Task<> eachPage(PbClient *client, QString collection, QueryOptions options, int batch,
                       std::function<void(QList<RecordModel> &&)> take)
{
    // The first page tells the page count; the pages after it travel a few at a time and are
    // taken in order. The server may cap perPage (0.22 answers 500): only a page shorter than
    // what it answered with is the last one, so a list that grew meanwhile is read on to its end.
    // A list read before has its pages asked along with the first, as many as that read had.
    options.skipTotal = false;
    const QByteArray method = "GET";
    const auto url = listUrl(client, collection, 1, batch, options);
    const QString key = url.toString(QUrl::FullyEncoded);
    const QPointer<PbClient> alive(client); // the client may end while pages are dropped
    auto window = std::make_shared<PageWindow>();
    window->client = client;
    window->collection = collection;
    window->options = options;
    // the first page gives the count: the server need not count the table again for each page after it
    window->options.skipTotal = true;
    window->batch = batch;
    auto firstTask = client->request(method, url);
    window->counted = client->pagesLastRead(key);
    window->fill();
    QByteArray firstBytes;
    std::exception_ptr failure;
    try {
        firstBytes = co_await std::move(firstTask);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await drainPages(window);
        std::rethrow_exception(failure);
    }
    window->firstIn = true;
    window->counted = 0;
    const auto counted = countedPages(firstBytes);
    if (counted) { // on their way before the first page is decoded
        window->counted = *counted;
        window->fill();
    }
    auto first = toListResult(parseJson(firstBytes).toObject());
    const auto isLast = [batch](const ListResult &page, qsizetype count) {
        const int answered = page.perPage > 0 ? page.perPage : batch;
        return count == 0 || count < answered;
    };
    const bool onlyOne = isLast(first, first.items.size());
    // what the count makes of page n
    const int total = first.totalItems, perPage = first.perPage > 0 ? first.perPage : batch;
    const auto countedSize = [total, perPage](int n) {
        return std::clamp(total - (n - 1) * perPage, 0, perPage);
    };
    if (!counted && !onlyOne) {
        window->counted = first.totalPages;
        window->fill();
    }
    if (window->counted > 1 && countedSize(window->counted) == perPage)
        window->fullLast = window->counted;
    try {
        take(std::move(first.items));
    } catch (...) {
        failure = std::current_exception();
    }
    if (onlyOne || failure) {
        co_await drainPages(window);
        if (failure)
            std::rethrow_exception(failure);
        if (alive)
            alive->notePagesRead(key, 1);
        co_return;
    }

    int read = 1; // pages with records
    try {
        for (;;) {
            window->fill();
            if (window->pages.empty()) // past the counted pages: one at a time until a short one
                window->ask();
            auto pending = std::move(window->pages.front());
            window->pages.pop_front();
            auto page = co_await std::move(pending.task);
            const auto count = page.items.size();
            const bool last = isLast(page, count);
            if (pending.early && (countedSize(pending.page) == 0 || count != countedSize(pending.page))) {
                // the list changed before it was counted, or the page lies past the count: this
                // page and those after it are asked anew
                co_await dropPages(window);
                if (!alive)
                    throw ClientException(url, true, 0, {}, QStringLiteral("Request was cancelled"));
                window->next = pending.page;
                continue;
            }
            if (last) // the pages after it are not needed
                window->closed = true;
            if (count > 0)
                read = pending.page;
            take(std::move(page.items));
            if (last)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await drainPages(window);
    if (failure)
        std::rethrow_exception(failure);
    if (alive)
        alive->notePagesRead(key, read);
}

QCoro::Task<QList<RecordModel>> fullList(PbClient *client, QString collection, QueryOptions options,
                                         int batch)
{
    QList<RecordModel> all;
    std::function<void(QList<RecordModel> &&)> take = [&all](QList<RecordModel> &&page) {
        all.append(std::move(page));
    };
    co_await eachPage(client, std::move(collection), std::move(options), batch, std::move(take));
    co_return all;
}

QCoro::Task<RecordModel> oneRecord(PbClient *client, QString collection, QString id, QueryOptions options)
{
    const auto url = client->buildUrl(recordPath(collection, id), PbClient::toQuery(options));
    const QByteArray method = "GET";
    const auto bytes = co_await client->request(method, url);
    co_return RecordModel(parseJson(bytes).toObject());
}

QCoro::Task<RecordModel> firstItem(PbClient *client, QString collection, QString filter, QueryOptions options)
{
    options.filter = std::move(filter);
    options.skipTotal = true;
    auto result = co_await listPage(client, collection, 1, 1, options);
    if (result.items.isEmpty()) {
        const auto url = client->buildUrl(recordsPath(collection), PbClient::toQuery(options));
        throw ClientException(
            url, false, 404,
            QJsonObject{{QStringLiteral("code"), 404},
                        {QStringLiteral("message"), QStringLiteral("The requested resource wasn't found.")},
                        {QStringLiteral("data"), QJsonObject()}},
            std::nullopt);
    }
    co_return result.items.first();
}

QCoro::Task<RecordModel> writeRecord(PbClient *client, QByteArray method, QString path, QJsonObject body,
                                     QueryOptions options)
{
    const auto url = client->buildUrl(path, PbClient::toQuery(options));
    const auto bytes = co_await client->request(method, url, body);
    co_return RecordModel(parseJson(bytes).toObject());
}

QCoro::Task<> deleteRecord(PbClient *client, QString collection, QString id)
{
    const auto url = client->buildUrl(recordPath(collection, id));
    const QByteArray method = "DELETE";
    co_await client->request(method, url);
}

QCoro::Task<AuthResult> authCall(PbClient *client, QString collection, QString action, QJsonObject body,
                                 bool store)
{
    const auto url = client->buildUrl(QStringLiteral("/api/collections/") +
                                      PbClient::encodePathSegment(collection) + u'/' + action);
    const QByteArray method = "POST";
    const auto bytes = co_await client->request(method, url, body);
    const auto object = parseJson(bytes).toObject();
    AuthResult result{object.value(QStringLiteral("token")).toString(),
                      RecordModel(object.value(QStringLiteral("record")).toObject())};
    if (store)
        client->authStore().save(result.token, result.record);
    co_return result;
}

QCoro::Task<QString> otpRequest(PbClient *client, QString collection, QString email)
{
    const auto url =
        client->buildUrl(QStringLiteral("/api/collections/") + PbClient::encodePathSegment(collection) +
                         QStringLiteral("/request-otp"));
    const QByteArray method = "POST";
    const QJsonObject body{{QStringLiteral("email"), email}};
    const auto bytes = co_await client->request(method, url, body);
    co_return parseJson(bytes).toObject().value(QStringLiteral("otpId")).toString();
}

QCoro::Task<QList<BatchResult>> sendBatch(PbClient *client, QJsonArray requests)
{
    const auto url = client->buildUrl(QStringLiteral("/api/batch"));
    const QByteArray method = "POST";
    const QJsonObject body{{QStringLiteral("requests"), requests}};
    const auto bytes = co_await client->request(method, url, body);
    QList<BatchResult> results;
    for (const auto &item : parseJson(bytes).toArray()) {
        const auto object = item.toObject();
        results.append(
            {object.value(QStringLiteral("status")).toInt(), object.value(QStringLiteral("body"))});
    }
    co_return results;
}

QString batchUrl(const QString &path, const QString &expand)
{
    if (expand.isEmpty())
        return path;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("expand"), expand);
    return path + u'?' + query.toString(QUrl::FullyEncoded);
}

} // namespace

QCoro::Task<> finishedWork(PbClient &client, QFuture<void> work)
{
    const QPointer<PbClient> alive(&client);
    const QUrl url = client.baseUrl();
    co_await std::move(work);
    if (!alive)
        throw ClientException(url, true, 0, {}, QStringLiteral("Request was cancelled"));
}

QCoro::Task<> forEachPage(PbClient &client, QString collection, QueryOptions options,
                          std::function<void(QList<RecordModel> &&)> take, int batch)
{
    return eachPage(&client, std::move(collection), std::move(options), batch, std::move(take));
}

QCoro::Task<ListResult> RecordService::getList(int page, int perPage, QueryOptions options) const
{
    return listPage(m_client, m_collection, page, perPage, std::move(options));
}

QCoro::Task<QList<RecordModel>> RecordService::getFullList(QueryOptions options, int batch) const
{
    return fullList(m_client, m_collection, std::move(options), batch);
}

QCoro::Task<RecordModel> RecordService::getOne(QString id, QueryOptions options) const
{
    return oneRecord(m_client, m_collection, std::move(id), std::move(options));
}

QCoro::Task<RecordModel> RecordService::getFirstListItem(QString filter, QueryOptions options) const
{
    return firstItem(m_client, m_collection, std::move(filter), std::move(options));
}

QCoro::Task<RecordModel> RecordService::create(QJsonObject body, QueryOptions options) const
{
    return writeRecord(m_client, "POST", recordsPath(m_collection), std::move(body), std::move(options));
}

QCoro::Task<RecordModel> RecordService::update(QString id, QJsonObject body, QueryOptions options) const
{
    return writeRecord(m_client, "PATCH", recordPath(m_collection, id), std::move(body), std::move(options));
}

QCoro::Task<> RecordService::remove(QString id) const
{
    return deleteRecord(m_client, m_collection, std::move(id));
}

QCoro::Task<QString> RecordService::requestOtp(QString email) const
{
    return otpRequest(m_client, m_collection, std::move(email));
}

QCoro::Task<AuthResult> RecordService::authWithOtp(QString otpId, QString code) const
{
    return authCall(m_client, m_collection, QStringLiteral("auth-with-otp"),
                    QJsonObject{{QStringLiteral("otpId"), otpId}, {QStringLiteral("password"), code}}, true);
}

QCoro::Task<AuthResult> RecordService::authRefresh() const
{
    return authCall(m_client, m_collection, QStringLiteral("auth-refresh"), QJsonObject(), true);
}

Batch &Batch::create(const QString &collection, const QJsonObject &body, const QString &expand)
{
    m_requests.append(QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                  {QStringLiteral("url"), batchUrl(recordsPath(collection), expand)},
                                  {QStringLiteral("body"), body}});
    return *this;
}

Batch &Batch::update(const QString &collection, const QString &id, const QJsonObject &body,
                     const QString &expand)
{
    m_requests.append(QJsonObject{{QStringLiteral("method"), QStringLiteral("PATCH")},
                                  {QStringLiteral("url"), batchUrl(recordPath(collection, id), expand)},
                                  {QStringLiteral("body"), body}});
    return *this;
}

Batch &Batch::remove(const QString &collection, const QString &id)
{
    m_requests.append(QJsonObject{{QStringLiteral("method"), QStringLiteral("DELETE")},
                                  {QStringLiteral("url"), recordPath(collection, id)}});
    return *this;
}

QCoro::Task<QList<BatchResult>> Batch::send() const
{
    return sendBatch(m_client, m_requests);
}

PbClient::PbClient(const QUrl &baseUrl, std::shared_ptr<AuthStore> authStore, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl), m_authStore(std::move(authStore)),
      m_network(new QNetworkAccessManager(this))
{
    // Redirects are never followed: a request goes to the configured server or fails.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QString PbClient::encodePathSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QList<QPair<QString, QString>> PbClient::toQuery(const QueryOptions &options)
{
    QList<QPair<QString, QString>> query;
    if (!options.filter.isEmpty())
        query.append({QStringLiteral("filter"), options.filter});
    if (!options.sort.isEmpty())
        query.append({QStringLiteral("sort"), options.sort});
    if (!options.expand.isEmpty())
        query.append({QStringLiteral("expand"), options.expand});
    if (!options.fields.isEmpty())
        query.append({QStringLiteral("fields"), options.fields});
    if (options.skipTotal)
        query.append({QStringLiteral("skipTotal"), QStringLiteral("1")});
    query.append(options.extra);
    return query;
}

QUrl PbClient::buildUrl(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + (path.startsWith(u'/') ? path : u'/' + path), QUrl::StrictMode);
    if (!query.isEmpty()) {
        // Encode each key and value completely: a filter holds '&', '=', '+' and quotes.
        QString text;
        for (const auto &[key, value] : query) {
            if (!text.isEmpty())
                text += u'&';
            text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                    QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        url.setQuery(text, QUrl::StrictMode);
    }
    return url;
}

PbClient::~PbClient()
{
    m_closing = true;
    // abort() finishes a reply at once, which resumes its coroutine with an abort failure.
    const auto replies = m_inFlight;
    for (const auto &reply : replies)
        if (reply)
            reply->abort();
}

void PbClient::notePagesRead(const QString &firstPage, int pages)
{
    if (pages <= 1) {
        m_pagesRead.remove(firstPage);
        return;
    }
    if (m_pagesRead.size() >= 256 && !m_pagesRead.contains(firstPage))
        m_pagesRead.clear(); // a guess only: the lists read since are remembered anew
    m_pagesRead.insert(firstPage, pages);
}

void PbClient::expireSession()
{
    m_authStore->clear();
    Q_EMIT sessionExpired();
}

QCoro::Task<QByteArray> PbClient::request(QByteArray method, QUrl url, QJsonValue body,
                                          QList<QPair<QByteArray, QByteArray>> headers, RequestLimits limits)
{
    if (m_closing)
        throw ClientException(url, true, 0, {}, QStringLiteral("Request was cancelled"));
    // A signed-in request never goes out anonymously: an expired token ends the session instead.
    const QString token = m_authStore->token();
    if (!token.isEmpty() && !m_authStore->isValid()) {
        expireSession();
        throw ClientException(url, true, 0, {}, QStringLiteral("The sign-in has expired"));
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept-Language", "en-US");
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token.toUtf8());
    QByteArray payload;
    if (!body.isUndefined()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    }
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (limits.receiveMs > 0)
        request.setTransferTimeout(limits.receiveMs);

    // A request without a body is handed to the network at once; with a byte array Qt first waits for
    // the event loop, so a read sent while a page is still being built would leave only after it.
    QPointer<QNetworkReply> reply = body.isUndefined() && (method == "GET" || method == "HEAD")
                                        ? m_network->sendCustomRequest(request, method)
                                        : m_network->sendCustomRequest(request, method, payload);
    m_inFlight.append(reply);
    // the connect limit ends once the request is out; the transfer timeout watches the rest
    auto connectLimit = std::make_shared<bool>(false);
    std::unique_ptr<QTimer> connectTimer;
    if (limits.connectMs > 0) {
        connectTimer = std::make_unique<QTimer>();
        connectTimer->setSingleShot(true);
        QObject::connect(connectTimer.get(), &QTimer::timeout, reply.get(), [reply, connectLimit] {
            *connectLimit = true;
            if (reply)
                reply->abort();
        });
        QObject::connect(reply.get(), &QNetworkReply::requestSent, connectTimer.get(), &QTimer::stop);
        connectTimer->start(limits.connectMs);
    }
    co_await reply.get();
    connectTimer.reset();
    m_inFlight.removeAll(reply);
    if (!reply)
        throw ClientException(url, true, 0, {}, QStringLiteral("Request was cancelled"));
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 && !m_closing) {
        if (*connectLimit)
            throw ClientException(url, false, 0, {},
                                  QStringLiteral("Zeitüberschreitung beim Verbindungsaufbau."));
        const auto error = reply->error();
        if (limits.receiveMs > 0 &&
            (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError))
            throw ClientException(url, false, 0, {},
                                  QStringLiteral("Zeitüberschreitung beim Warten auf die Antwort."));
    }
    if (status == 0) { // no answer at all
        const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
        throw ClientException(url, aborted, 0, {}, reply->errorString());
    }
    const QByteArray bytes = reply->readAll();
    // The server refused the token this request carried (and nobody has signed in anew since).
    if (status == 401 && !token.isEmpty() && m_authStore->token() == token)
        expireSession();
    if (status >= 400)
        throw ClientException(url, false, status, parseJson(bytes).toObject(), std::nullopt);
    co_return bytes;
}

QCoro::Task<QJsonValue> PbClient::send(QString path, SendOptions options)
{
    const auto url = buildUrl(path, options.query);
    const auto bytes = co_await request(options.method, url, options.body, options.headers);
    co_return parseJson(bytes);
}

QCoro::Task<QByteArray> PbClient::sendBytes(QString path, SendOptions options)
{
    const auto url = buildUrl(path, options.query);
    auto bytes = co_await request(options.method, url, options.body, options.headers);
    co_return bytes;
}

QCoro::Task<QString> PbClient::getFileToken()
{
    const auto url = buildUrl(QStringLiteral("/api/files/token"));
    const QByteArray method = "POST";
    const QJsonObject body;
    const auto bytes = co_await request(method, url, body);
    co_return parseJson(bytes).toObject().value(QStringLiteral("token")).toString();
}

QUrl PbClient::fileUrl(const RecordModel &record, const QString &filename, const QString &token,
                       bool download) const
{
    if (filename.isEmpty() || record.id().isEmpty())
        return {};
    const QString collection =
        record.collectionId().isEmpty() ? record.collectionName() : record.collectionId();
    QList<QPair<QString, QString>> query;
    if (!token.isEmpty())
        query.append({QStringLiteral("token"), token});
    if (download)
        query.append({QStringLiteral("download"), QStringLiteral("1")});
    return buildUrl(QStringLiteral("/api/files/") + encodePathSegment(collection) + u'/' +
                        encodePathSegment(record.id()) + u'/' + encodePathSegment(filename),
                    query);
}

} // namespace pb
