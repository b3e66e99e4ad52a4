#include "core/storage/secure_store.h"

#include <QObject>
#include <QRegularExpression>
#include <qt6keychain/keychain.h>

#include <coroutine>
#include <deque>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>

#include <QCoro/QCoroSignal>
#endif

using namespace Qt::StringLiterals;

SecureStoreException::SecureStoreException(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

namespace securestore
{

class SerialQueue
{
public:
    class Turn
    {
    public:
        explicit Turn(SerialQueue &queue) : m_queue(queue) {}
        bool await_ready() noexcept
        {
            if (m_queue.m_busy)
                return false;
            m_queue.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { m_queue.m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}

    private:
        SerialQueue &m_queue;
    };

    // co_await turn() before the work and call release() after it, also after a failure.
    Turn turn() { return Turn(*this); }

    // Hands the turn straight to the next waiting operation, which runs up to its first wait.
    void release()
    {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const auto next = m_waiting.front();
        m_waiting.pop_front();
        next.resume();
    }

    // How this store left each key it wrote or removed: the number of chunks behind it (0 for a
    // plain value or none). A change of a key found here skips reading the previous value and,
    // mostly, the search for stray chunks: for a long offer's recovery copy those took as long
    // as the write. A key is dropped while an operation on it runs, so a failed one leaves it
    // unknown. Memory made stale by another writer (a second program on the same workstation)
    // cannot make a read wrong, since the header, written last, decides every read; what that
    // writer leaves is removed by the next start's first change of the key.
    QHash<QString, qsizetype> knownChunkCounts;

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace securestore

namespace
{

using securestore::SerialQueue;

const QString chunkPrefix = u"chunks:"_s;

QString chunkKey(const QString &key, qsizetype index)
{
    return key + u'#' + QString::number(index);
}

// The N of a "chunks:N" header, or nothing when the stored text is a plain value.
std::optional<qsizetype> chunkCount(const std::optional<QString> &stored)
{
    static const QRegularExpression header(u"\\Achunks:([1-9][0-9]{0,8})\\z"_s);
    if (!stored)
        return std::nullopt;
    const auto match = header.match(*stored);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

// Cuts between code points only, so every chunk is valid text of at most maxBytes in UTF-8.
QStringList splitIntoChunks(const QString &value, qsizetype maxBytes)
{
    QStringList chunks;
    qsizetype start = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value.at(i);
        qsizetype units = 1;
        qsizetype size = 3;
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else if (c.unicode() < 0x80) {
            size = 1;
        } else if (c.unicode() < 0x800) {
            size = 2;
        }
        if (bytes + size > maxBytes) {
            chunks.append(value.mid(start, i - start));
            start = i;
            bytes = 0;
        }
        bytes += size;
        i += units;
    }
    chunks.append(value.mid(start));
    return chunks;
}

// Resumes the awaiting coroutine once the job has finished. The connection is queued, so a
// job that finishes inside start() still resumes after the suspension, and the job may be
// deleted as soon as the coroutine goes on.
class JobFinished
{
public:
    explicit JobFinished(QKeychain::Job *job) : m_job(job) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            m_job, &QKeychain::Job::finished, m_job, [waiting](QKeychain::Job *) { waiting.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        m_job->start();
    }
    void await_resume() const noexcept {}

private:
    QKeychain::Job *m_job;
};

SecureStoreException jobFailure(const QString &action, const QString &key, const QKeychain::Job &job)
{
    return SecureStoreException(
        u"Der sichere Speicher konnte „%1“ nicht %2: %3"_s.arg(key, action, job.errorString()));
}

template <class J> std::unique_ptr<J> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<J>(service);
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

#ifdef Q_OS_LINUX
// The keychain library prefers KWallet's own interface on a KDE desktop; elsewhere it keeps its
// entries in the Secret Service.
bool entriesLiveInTheSecretService()
{
    const auto has = [](const char *variable, const char *word) {
        return qEnvironmentVariable(variable).contains(QLatin1StringView(word), Qt::CaseInsensitive);
    };
    return !has("XDG_CURRENT_DESKTOP", "kde") && !has("DESKTOP_SESSION", "kde") &&
           !has("DESKTOP_SESSION", "plasma") && qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

// Whether the Secret Service surely holds no entry under the key. An item's attributes are not
// secret, so one search on the session bus answers this without the keyring library, its load
// and the key exchange of its encrypted session: at start-up without a stored sign-in that was
// most of the secure store's cost before the first frame. False whenever the search cannot say.
QCoro::Task<bool> surelyAbsent(QString service, QString key)
{
    if (!entriesLiveInTheSecretService())
        co_return false;
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    Q_UNUSED(registered);
    // the attributes the keychain library stores each entry with
    const QMap<QString, QString> attributes{{u"user"_s, key}, {u"server"_s, service}};
    QDBusMessage search =
        QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                       u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    search << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = watcher;
    if (found.isError())
        co_return false;
    // unlocked and locked items
    co_return found.argumentAt<0>().isEmpty() && found.argumentAt<1>().isEmpty();
}
#else
QCoro::Task<bool> surelyAbsent(QString, QString)
{
    co_return false;
}
#endif

QCoro::Task<std::optional<QString>> readEntry(QString service, QString key)
{
    const bool absent = co_await surelyAbsent(service, key);
    if (absent)
        co_return std::optional<QString>();
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    co_await JobFinished(job.get());
    std::optional<QString> value;
    switch (job->error()) {
    case QKeychain::NoError:
        value = job->textData();
        break;
    case QKeychain::EntryNotFound:
        break;
    default:
        throw jobFailure(u"lesen"_s, key, *job);
    }
    co_return value;
}

QCoro::Task<> writeEntry(QString service, QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(value);
    co_await JobFinished(job.get());
    if (job->error() != QKeychain::NoError)
        throw jobFailure(u"schreiben"_s, key, *job);
}

QCoro::Task<> deleteEntry(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    co_await JobFinished(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobFailure(u"löschen"_s, key, *job);
}

// Removes KEY#from … : those the old header named, then any that follow without a gap
// (left by a write that was cut short before its header was written).
QCoro::Task<> removeChunksFrom(QString service, QString key, qsizetype from, qsizetype knownCount)
{
    for (qsizetype i = from; i < knownCount; ++i)
        co_await deleteEntry(service, chunkKey(key, i));
    for (qsizetype i = std::max(from, knownCount);; ++i) {
        const auto leftover = co_await readEntry(service, chunkKey(key, i));
        if (!leftover)
            break;
        co_await deleteEntry(service, chunkKey(key, i));
    }
}

QCoro::Task<std::optional<QString>> readValue(QString service, QString key)
{
    const auto stored = co_await readEntry(service, key);
    const auto count = chunkCount(stored);
    if (!count)
        co_return stored;
    QString value;
    for (qsizetype i = 0; i < *count; ++i) {
        const auto part = co_await readEntry(service, chunkKey(key, i));
        if (!part) // a value with a piece missing is no value
            co_return std::optional<QString>();
        value += *part;
    }
    co_return std::optional<QString>(value);
}

// The chunks behind KEY before a change: remembered, or read from the entry.
struct PreviousChunks {
    qsizetype count = 0;
    bool remembered = false;
};

QCoro::Task<PreviousChunks> previousChunks(QString service, QString key, std::shared_ptr<SerialQueue> queue)
{
    PreviousChunks previous;
    if (const auto it = queue->knownChunkCounts.constFind(key); it != queue->knownChunkCounts.cend()) {
        previous = {*it, true};
        queue->knownChunkCounts.erase(it);
        co_return previous;
    }
    const auto stored = co_await readEntry(service, key);
    previous.count = chunkCount(stored).value_or(0);
    co_return previous;
}

// After a change that leaves COUNT chunks. Strays are searched for unless this store left the
// key itself and removes no chunk now: strays it never saw follow on from COUNT without a gap,
// where the next search, at the next start, finds them.
QCoro::Task<> removeOldChunks(QString service, QString key, qsizetype count, PreviousChunks previous)
{
    if (previous.remembered && previous.count <= count)
        co_return;
    co_await removeChunksFrom(service, key, count, previous.count);
}

QCoro::Task<> writeValue(QString service, QString key, QString value, qsizetype maxEntryBytes,
                         std::shared_ptr<SerialQueue> queue)
{
    const auto previous = co_await previousChunks(service, key, queue);
    qsizetype count = 0;
    if (value.toUtf8().size() > maxEntryBytes || value.startsWith(chunkPrefix)) {
        // Pieces first, header last: a write cut short leaves the previous header in charge.
        const auto chunks = splitIntoChunks(value, maxEntryBytes);
        count = chunks.size();
        for (qsizetype i = 0; i < count; ++i)
            co_await writeEntry(service, chunkKey(key, i), chunks.at(i));
        co_await writeEntry(service, key, chunkPrefix + QString::number(count));
    } else {
        co_await writeEntry(service, key, value);
    }
    co_await removeOldChunks(service, key, count, previous);
    queue->knownChunkCounts.insert(key, count);
}

QCoro::Task<> removeValue(QString service, QString key, std::shared_ptr<SerialQueue> queue)
{
    const auto previous = co_await previousChunks(service, key, queue);
    // The header goes first, so that a removal cut short leaves no readable value.
    co_await deleteEntry(service, key);
    co_await removeOldChunks(service, key, 0, previous);
    queue->knownChunkCounts.insert(key, 0);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, qsizetype maxEntryBytes)
    : m_service(std::move(service)), m_maxEntryBytes(maxEntryBytes), m_queue(std::make_shared<SerialQueue>())
{
}

// Each operation keeps the queue alive in its own frame and uses no member after its first
// wait, so a store destroyed meanwhile leaves the queued work to finish on its own.
QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    const auto queue = m_queue;
    const auto service = m_service;
    co_await queue->turn();
    std::exception_ptr failure;
    std::optional<QString> value;
    try {
        auto stored = co_await readValue(service, key);
        value = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    queue->release();
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    const auto queue = m_queue;
    const auto service = m_service;
    const auto maxEntryBytes = m_maxEntryBytes;
    co_await queue->turn();
    std::exception_ptr failure;
    try {
        co_await writeValue(service, key, value, maxEntryBytes, queue);
    } catch (...) {
        failure = std::current_exception();
    }
    queue->release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const auto queue = m_queue;
    const auto service = m_service;
    co_await queue->turn();
    std::exception_ptr failure;
    try {
        co_await removeValue(service, key, queue);
    } catch (...) {
        failure = std::current_exception();
    }
    queue->release();
    if (failure)
        std::rethrow_exception(failure);
}

namespace
{

SecureStoreException testFailure(const QString &action, const QString &key)
{
    return SecureStoreException(u"Der sichere Speicher konnte „%1“ nicht %2: Testfehler"_s.arg(key, action));
}

} // namespace

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    if (std::exchange(m_failNextRead, false))
        throw testFailure(u"lesen"_s, key);
    std::optional<QString> value;
    if (const auto it = m_entries.constFind(key); it != m_entries.cend())
        value = *it;
    co_return value;
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value)
{
    if (std::exchange(m_failNextWrite, false))
        throw testFailure(u"schreiben"_s, key);
    m_entries.insert(key, value);
    m_writes.append(Write{key, value});
    co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key)
{
    if (std::exchange(m_failNextRemove, false))
        throw testFailure(u"löschen"_s, key);
    m_entries.remove(key);
    m_writes.append(Write{key, std::nullopt});
    co_return;
}
