// The secure store against the real keyring (the suite runs inside a session bus with an unlocked
// gnome-keyring), and the in-memory double that other unit tests use in its place.
#include "core/storage/secure_store.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <dlfcn.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::await;

namespace
{

// A service name of its own per test, so that tests running in parallel never meet.
QString freshService()
{
    return testsupport::unique(u"BrantelTest-"_s);
}

// Direct access to one raw keyring entry, past the store, to see what it really left there.
struct RawEntry {
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

template <class J> void runJob(J &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

std::optional<QString> rawRead(const QString &service, const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    EXPECT_EQ(job.error(), QKeychain::NoError) << job.errorString().toStdString();
    return job.textData();
}

void rawDelete(const QString &service, const QString &key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    runJob(job);
    ASSERT_EQ(job.error(), QKeychain::NoError) << job.errorString().toStdString();
}

void rawWrite(const QString &service, const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(value);
    runJob(job);
    ASSERT_EQ(job.error(), QKeychain::NoError) << job.errorString().toStdString();
}

// Which of KEY, KEY#0 … KEY#(upTo-1) exist, as "KEY=value-or-size" lines for readable failures.
QStringList rawLayout(const QString &service, const QString &key, int upTo = 6)
{
    QStringList layout;
    if (const auto head = rawRead(service, key))
        layout << key + u'=' + (head->size() <= 20 ? *head : u"<%1>"_s.arg(head->size()));
    for (int i = 0; i < upTo; ++i) {
        const auto chunk = rawRead(service, key + u'#' + QString::number(i));
        if (chunk) {
            EXPECT_LE(chunk->toUtf8().size(), 2000) << "chunk " << i;
            layout << u"#%1"_s.arg(i);
        }
    }
    return layout;
}

// A text of about `bytes` UTF-8 bytes, mostly two-byte umlauts, with four-byte characters
// sprinkled in so that a cut in the wrong place would break one.
QString umlautText(int bytes)
{
    const QString pattern = u"äöüÄÖÜß-Grüße 😀 "_s;
    QString text;
    while (text.toUtf8().size() < bytes)
        text += pattern;
    return text;
}

// Whether the task ends with a SecureStoreException. (QCoro's waitFor swallows an exception and
// waits on for ever, so a failing task is awaited through this.)
QCoro::Task<bool> endsWithStoreExceptionTask(QCoro::Task<> task)
{
    bool failed = false;
    try {
        co_await std::move(task);
    } catch (const SecureStoreException &) {
        failed = true;
    }
    co_return failed;
}

bool failsWithStoreException(QCoro::Task<> task)
{
    return await(endsWithStoreExceptionTask(std::move(task)));
}

QCoro::Task<> readDiscarded(SecureStore &store, QString key)
{
    co_await store.read(key);
}

enum class Kind { Keychain, InMemory };

std::unique_ptr<SecureStore> makeStore(Kind kind)
{
    if (kind == Kind::Keychain)
        return std::make_unique<KeychainSecureStore>(freshService(), KeychainSecureStore::chunkedEntryBytes);
    return std::make_unique<InMemorySecureStore>();
}

} // namespace

// What every store promises, through the interface alone.
class SecureStoreContract : public ::testing::TestWithParam<Kind>
{
};

TEST_P(SecureStoreContract, WritesReadsAndRemoves)
{
    auto store = makeStore(GetParam());
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), std::nullopt);

    await(store->write(u"pb_auth"_s, u"{\"token\":\"a.b.c\"}"_s));
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), u"{\"token\":\"a.b.c\"}"_s);
    EXPECT_EQ(await(store->read(u"other"_s)), std::nullopt);

    await(store->write(u"pb_auth"_s, QString()));
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), QString()) << "an empty text is a value, not an absence";

    await(store->remove(u"pb_auth"_s));
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), std::nullopt);
    await(store->remove(u"pb_auth"_s)); // removing again is no error
}

TEST_P(SecureStoreContract, RoundTripsValuesOfEverySize)
{
    auto store = makeStore(GetParam());
    const QList<QString> values = {
        u"x"_s,
        u"chunks:2"_s, // looks like a header, is a value
        u"chunks:"_s,
        QString(2000, u'a'), // the most one entry holds
        QString(2001, u'a'),
        umlautText(5000),
        QString(1000, u'ä'), // exactly 2,000 bytes
        QString(1000, u'ä') + u'a',
    };
    for (const auto &value : values) {
        await(store->write(u"value"_s, value));
        EXPECT_EQ(await(store->read(u"value"_s)), value)
            << value.left(30).toStdString() << " (" << value.toUtf8().size() << " bytes)";
    }
}

TEST_P(SecureStoreContract, WritesStartedWithoutAwaitingCompleteInOrder)
{
    auto store = makeStore(GetParam());
    const auto big = umlautText(4500);
    // All started before any is awaited; awaited in reverse.
    auto first = store->write(u"pb_auth"_s, big);
    auto second = store->remove(u"pb_auth"_s);
    auto third = store->write(u"pb_auth"_s, u"short"_s);
    auto last = store->write(u"pb_auth"_s, u"last"_s);
    auto readBack = store->read(u"pb_auth"_s);
    EXPECT_EQ(await(std::move(readBack)), u"last"_s) << "a read started after the writes sees them all";
    await(std::move(last));
    await(std::move(third));
    await(std::move(second));
    await(std::move(first));
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), u"last"_s);
}

TEST_P(SecureStoreContract, DroppedTasksStillRunInOrder)
{
    auto store = makeStore(GetParam());
    // Write then delete, as a sign-out does, without keeping either task.
    {
        auto dropped = store->write(u"pb_auth"_s, umlautText(4500));
    }
    {
        auto dropped = store->remove(u"pb_auth"_s);
    }
    {
        auto dropped = store->write(u"recovery"_s, u"kept"_s);
    }
    {
        auto dropped = store->write(u"pb_auth"_s, u"again"_s);
    }
    EXPECT_EQ(await(store->read(u"pb_auth"_s)), u"again"_s);
    EXPECT_EQ(await(store->read(u"recovery"_s)), u"kept"_s);
}

INSTANTIATE_TEST_SUITE_P(, SecureStoreContract, ::testing::Values(Kind::Keychain, Kind::InMemory),
                         [](const auto &test) {
                             return std::string(test.param == Kind::Keychain ? "Keychain" : "InMemory");
                         });

TEST(KeychainSecureStore, LongValueIsKeptInChunksAndShrinkingRemovesTheRest)
{
    const auto service = freshService();
    KeychainSecureStore store(service, KeychainSecureStore::chunkedEntryBytes);
    const auto big = umlautText(5000);
    ASSERT_GE(big.toUtf8().size(), 5000);

    await(store.write(u"pb_auth"_s, big));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s),
              (QStringList{u"pb_auth=chunks:3"_s, u"#0"_s, u"#1"_s, u"#2"_s}));
    EXPECT_EQ(await(store.read(u"pb_auth"_s)), big);

    const auto smaller = umlautText(3000);
    await(store.write(u"pb_auth"_s, smaller));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), (QStringList{u"pb_auth=chunks:2"_s, u"#0"_s, u"#1"_s}));
    EXPECT_EQ(await(store.read(u"pb_auth"_s)), smaller);

    await(store.write(u"pb_auth"_s, u"{}"_s));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), (QStringList{u"pb_auth={}"_s}));

    await(store.write(u"pb_auth"_s, big));
    await(store.remove(u"pb_auth"_s));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), QStringList());
}

TEST(KeychainSecureStore, ThePlatformsEntrySizeKeepsALongValueWholeAndReadsTheChunkedForm)
{
    if (KeychainSecureStore::defaultMaxEntryBytes == KeychainSecureStore::chunkedEntryBytes)
        GTEST_SKIP() << "this keyring takes 2,000 bytes an entry";
    const auto service = freshService();
    const auto big = umlautText(70000); // a long offer's recovery copy
    KeychainSecureStore chunked(service, KeychainSecureStore::chunkedEntryBytes);
    await(chunked.write(u"copy"_s, big));
    ASSERT_TRUE(rawRead(service, u"copy"_s).value_or(QString()).startsWith(u"chunks:"_s));

    KeychainSecureStore store(service);
    EXPECT_EQ(await(store.read(u"copy"_s)), big) << "what a chunking store wrote reads back";
    const auto changed = big + u"ä"_s;
    await(store.write(u"copy"_s, changed));
    EXPECT_EQ(rawRead(service, u"copy"_s), changed) << "one entry";
    EXPECT_EQ(rawRead(service, u"copy#0"_s), std::nullopt) << "the chunks are gone";
    EXPECT_EQ(await(chunked.read(u"copy"_s)), changed);
}

TEST(KeychainSecureStore, ShortValueThatLooksLikeAHeaderIsNotTakenForOne)
{
    const auto service = freshService();
    KeychainSecureStore store(service, KeychainSecureStore::chunkedEntryBytes);
    await(store.write(u"note"_s, u"chunks:1"_s));
    EXPECT_EQ(await(store.read(u"note"_s)), u"chunks:1"_s);

    // A fresh store over the same entries reads the same: nothing rests on memory.
    KeychainSecureStore again(service);
    EXPECT_EQ(await(again.read(u"note"_s)), u"chunks:1"_s);

    await(store.write(u"note"_s, u"plain"_s));
    EXPECT_EQ(rawLayout(service, u"note"_s), (QStringList{u"note=plain"_s}));
}

TEST(KeychainSecureStore, MissingChunkReadsAsNoValue)
{
    const auto service = freshService();
    KeychainSecureStore store(service, KeychainSecureStore::chunkedEntryBytes);
    await(store.write(u"pb_auth"_s, umlautText(5000)));
    rawDelete(service, u"pb_auth#1"_s);

    EXPECT_EQ(await(store.read(u"pb_auth"_s)), std::nullopt);

    // The next write cleans up what is left, around the gap too.
    await(store.write(u"pb_auth"_s, u"new"_s));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), (QStringList{u"pb_auth=new"_s}));
}

TEST(KeychainSecureStore, ChunksLeftByAnInterruptedWriteAreRemoved)
{
    // A write cut short after its pieces but before its header: the old plain value still reads,
    // and the next write leaves no stray piece behind.
    const auto service = freshService();
    KeychainSecureStore store(service, KeychainSecureStore::chunkedEntryBytes);
    await(store.write(u"pb_auth"_s, u"old"_s));
    rawWrite(service, u"pb_auth#0"_s, u"stray"_s);
    rawWrite(service, u"pb_auth#1"_s, u"stray"_s);

    EXPECT_EQ(await(store.read(u"pb_auth"_s)), u"old"_s);
    // the program whose write was cut short has ended: the next start writes
    KeychainSecureStore nextStart(service, KeychainSecureStore::chunkedEntryBytes);
    await(nextStart.write(u"pb_auth"_s, u"new"_s));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), (QStringList{u"pb_auth=new"_s}));
}

TEST(KeychainSecureStore, AnotherWriterOfTheSameKeyNeverMakesAValueReadWrong)
{
    // Each store remembers how it left its keys and skips reading the previous value. A second
    // writer on the same entries (a second program) makes that memory stale: the value written
    // last must still read back whole, and the next start must leave no piece behind.
    const auto service = freshService();
    const auto big = umlautText(5000);
    const auto bigger = umlautText(7000);
    struct Step {
        bool byFirst;
        QString value;
    };
    const std::vector<std::vector<Step>> cases = {
        {{true, u"plain"_s}, {false, big}, {true, u"again"_s}},
        {{true, big}, {false, u"plain"_s}, {true, bigger}},
        {{true, bigger}, {false, big}, {true, big + u"x"_s}},
        {{true, big}, {false, bigger}, {true, u"short"_s}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const QString key = u"copy"_s + QString::number(c);
        KeychainSecureStore first(service, KeychainSecureStore::chunkedEntryBytes);
        KeychainSecureStore second(service, KeychainSecureStore::chunkedEntryBytes);
        for (const auto &step : cases[c])
            await((step.byFirst ? first : second).write(key, step.value));
        const QString last = cases[c].back().value;
        EXPECT_EQ(await(first.read(key)), last) << "case " << c;
        EXPECT_EQ(await(second.read(key)), last) << "case " << c;

        KeychainSecureStore nextStart(service, KeychainSecureStore::chunkedEntryBytes);
        await(nextStart.write(key, u"tidy"_s));
        EXPECT_EQ(rawLayout(service, key), (QStringList{key + u"=tidy"_s})) << "case " << c;
    }
}

TEST(KeychainSecureStore, EntriesOfOtherServicesStayApart)
{
    KeychainSecureStore first(freshService());
    KeychainSecureStore second(freshService());
    await(first.write(u"pb_auth"_s, u"one"_s));
    EXPECT_EQ(await(second.read(u"pb_auth"_s)), std::nullopt);
    await(second.remove(u"pb_auth"_s));
    EXPECT_EQ(await(first.read(u"pb_auth"_s)), u"one"_s);
}

TEST(KeychainSecureStore, StoreDestroyedWithWorkQueuedLetsTheWorkFinish)
{
    const auto service = freshService();
    auto store = std::make_unique<KeychainSecureStore>(service, KeychainSecureStore::chunkedEntryBytes);
    auto first = store->write(u"pb_auth"_s, umlautText(2500));
    auto second = store->write(u"pb_auth"_s, u"after"_s);
    store.reset();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(rawLayout(service, u"pb_auth"_s), (QStringList{u"pb_auth=after"_s}));
}

TEST(InMemorySecureStore, FailureSwitchesFailOnceAndChangeNothing)
{
    struct Case {
        const char *name;
        void (InMemorySecureStore::*arm)();
        std::function<QCoro::Task<>(InMemorySecureStore &)> operation;
    };
    const QList<Case> cases = {
        {"write", &InMemorySecureStore::failNextWrite,
         [](InMemorySecureStore &s) { return s.write(u"pb_auth"_s, u"new"_s); }},
        {"remove", &InMemorySecureStore::failNextRemove,
         [](InMemorySecureStore &s) { return s.remove(u"pb_auth"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InMemorySecureStore store;
        store.setEntry(u"pb_auth"_s, u"old"_s);
        (store.*c.arm)();
        EXPECT_TRUE(failsWithStoreException(c.operation(store)));
        EXPECT_EQ(store.entries().value(u"pb_auth"_s), u"old"_s);
        EXPECT_TRUE(store.writes().isEmpty());

        await(c.operation(store)); // the switch is spent
        EXPECT_EQ(store.writes().size(), 1);
    }

    InMemorySecureStore store;
    store.setEntry(u"pb_auth"_s, u"old"_s);
    store.failNextRead();
    EXPECT_TRUE(failsWithStoreException(readDiscarded(store, u"pb_auth"_s)));
    EXPECT_EQ(await(store.read(u"pb_auth"_s)), u"old"_s);
}

TEST(InMemorySecureStore, LogsWritesAndRemovesInOrder)
{
    InMemorySecureStore store;
    {
        auto dropped = store.write(u"pb_auth"_s, u""_s);
    }
    {
        auto dropped = store.remove(u"pb_auth"_s);
    }
    const QList<InMemorySecureStore::Write> expected = {{u"pb_auth"_s, u""_s}, {u"pb_auth"_s, std::nullopt}};
    EXPECT_EQ(store.writes(), expected);
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST(KeychainSecureStore, AnAbsentKeyIsAnsweredWithoutLoadingTheKeyringLibrary)
{
    // Start-up without a stored sign-in reads one absent key. Loading the keyring library and
    // opening its encrypted session took most of the secure store's time before the first frame;
    // the Secret Service's search answers "absent" without them.
    // Whether the library is loaded depends on what ran before in the process, so the test runs
    // again in a process of its own, as the program starts.
    static const char *const child = "BRANTEL_SECURE_STORE_CHILD";
    if (!qEnvironmentVariableIsSet(child)) {
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(child), u"1"_s);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {u"--gtest_filter=%1.%2"_s.arg(QString::fromLatin1(test->test_suite_name()),
                                                     QString::fromLatin1(test->name()))});
        ASSERT_TRUE(process.waitForFinished(60000)) << "the test's own process did not end";
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
        return;
    }
    ASSERT_EQ(dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the keyring library was loaded before the first read";
    const auto service = freshService();
    KeychainSecureStore store(service);
    EXPECT_EQ(await(store.read(u"pb_auth"_s)), std::nullopt);
    EXPECT_EQ(dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);

    await(store.write(u"pb_auth"_s, u"signed in"_s));
    KeychainSecureStore nextStart(service);
    EXPECT_EQ(await(nextStart.read(u"pb_auth"_s)), u"signed in"_s);
}

TEST(KeychainSecureStore, EntriesTheKeychainLibraryWroteItselfAreFound)
{
    // The search that answers "absent" must match every entry the keychain library keeps, under
    // any key a store may use, and tell keys and services apart.
    const auto service = freshService();
    const QStringList keys{u"pb_auth"_s, u"offer_builder_recovery_u1x2y3"_s, u"pb_auth#0"_s,
                           u"Schlüssel mit Leerzeichen"_s, u"a\"b'c\\d"_s};
    for (const QString &key : keys)
        rawWrite(service, key, u"value of "_s + key);
    KeychainSecureStore store(service);
    for (const QString &key : keys)
        EXPECT_EQ(await(store.read(key)), u"value of "_s + key) << key.toStdString();
    EXPECT_EQ(await(store.read(u"pb_auth#1"_s)), std::nullopt);
    EXPECT_EQ(await(store.read(u"pb_aut"_s)), std::nullopt);
    KeychainSecureStore otherService(freshService());
    EXPECT_EQ(await(otherService.read(u"pb_auth"_s)), std::nullopt);
}
