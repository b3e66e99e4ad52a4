#pragma once
// The platform's protected key-value store for the few things the workstation keeps locally
// (the stored sign-in, the recovery copy of unsaved offer edits). Values never leave it in
// logs or messages: an exception names the key and the failure, never the value.
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class SecureStoreException : public std::exception
{
public:
    explicit SecureStoreException(QString message);
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Operations on one store run one at a time, in the order they were called, each after the
// previous one has finished, whether or not the callers await them one by one. Reads queue
// too, so a read started after a write sees that write and never a half-written value.
// A task that is dropped without being awaited still runs to its end.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // std::nullopt when there is no entry under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

namespace securestore
{
class SerialQueue;
} // namespace securestore

// Entries live in the platform keyring under one service name. A value over the entry size is
// kept as KEY = "chunks:N" plus KEY#0 … KEY#N-1. A short value that itself begins with "chunks:"
// is kept in that chunked form too, so a header is never mistaken for a value. Values of either
// form read back whatever the entry size of the store that wrote them.
class KeychainSecureStore : public SecureStore
{
public:
    // The Windows Credential Manager allows 2,560 bytes an entry. The Secret Service has no such
    // limit, and there each chunk is an entry write of its own: a long offer's recovery copy in
    // 2,000-byte chunks took twenty times as long as in one entry.
    static constexpr qsizetype chunkedEntryBytes = 2000;
#ifdef Q_OS_WIN
    static constexpr qsizetype defaultMaxEntryBytes = chunkedEntryBytes;
#else
    static constexpr qsizetype defaultMaxEntryBytes = qsizetype(1) << 20;
#endif

    // "Brantel" in the program; it never changes, so stored entries survive an update.
    explicit KeychainSecureStore(QString service = QStringLiteral("Brantel"),
                                 qsizetype maxEntryBytes = defaultMaxEntryBytes);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString service() const
    {
        return m_service;
    }

private:
    QString m_service;
    qsizetype m_maxEntryBytes;
    std::shared_ptr<securestore::SerialQueue> m_queue;
};

// The double for unit tests of code that uses a store: plain values (no chunking), every
// operation complete before its task returns (so order holds), switches that make the next
// operation of a kind fail, and a log of what was written.
class InMemorySecureStore : public SecureStore
{
public:
    struct Write {
        QString key;
        std::optional<QString> value; // std::nullopt: the key was removed
        bool operator==(const Write &) const = default;
    };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries() const { return m_entries; }
    // Every completed write and remove, in the order they completed.
    QList<Write> writes() const { return m_writes; }

    // Arranges entries without logging a write.
    void setEntry(const QString &key, const QString &value) { m_entries.insert(key, value); }

    // The next operation of that kind throws SecureStoreException and changes nothing.
    void failNextRead() { m_failNextRead = true; }
    void failNextWrite() { m_failNextWrite = true; }
    void failNextRemove() { m_failNextRemove = true; }

private:
    QHash<QString, QString> m_entries;
    QList<Write> m_writes;
    bool m_failNextRead = false;
    bool m_failNextWrite = false;
    bool m_failNextRemove = false;
};
