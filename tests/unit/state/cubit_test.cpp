// Cubits and the page scope that owns them: what a page sees through changed(), and what an
// operation that outlives its page may still touch.
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/state/provider_scope.h"
#include "support/test_server.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <variant>

using namespace Qt::StringLiterals;

namespace
{

// setState compares states to drop repeats, so every alternative of the variant needs equality.
// Two empty states of the same type are always equal.
struct Idle {
    bool operator==(const Idle &) const = default;
};
struct Loading {
    bool operator==(const Loading &) const = default;
};
struct Loaded {
    QStringList names;
    bool operator==(const Loaded &) const = default;
};
using NamesState = std::variant<Idle, Loading, Loaded>;

// Reports every state it takes, so a test sees the sequence a page would see.
class NamesCubit : public Cubit<NamesState>
{
public:
    using Cubit::setState;

    // Waits on a timer like a request would, keeping itself alive meanwhile.
    QCoro::Task<> load(int delayMs, QStringList names)
    {
        // This pointer lives in the coroutine frame and holds the cubit until the operation ends,
        // even when its page has let go. The cubit must already be owned by a shared_ptr, or
        // shared_from_this throws.
        const auto self = shared_from_this();
        // Runs before the first wait, so the caller finds Loading as soon as load() returns.
        setState(Loading{});
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        // What follows runs from the event loop, so without a running loop the operation stays
        // here.
        co_await timer;
        setState(Loaded{std::move(names)});
        // Counts the end of the operation even when a closed cubit refused the state above, so a
        // test can tell the two apart.
        if (finished)
            ++*finished;
    }

    int *finished = nullptr; // outside the cubit, so it can be read after the cubit is gone
};

// Collects the states in the order changed() announced them.
struct StateLog {
    explicit StateLog(NamesCubit &cubit)
    {
        // The connection ends with the cubit, not with the log, and the lambda writes through
        // this. A log must therefore stay where it was built and outlive the last change.
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this, &cubit] { states.push_back(cubit.state()); });
    }
    std::vector<NamesState> states;
};

void spinFor(int ms)
{
    // A nested loop lets timers and waiting coroutines go on while the test stands still.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every launched task that fails fails the test.
class StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nobody awaits a launched task, so its failure can only surface through this handler. The
        // replaced one is kept, and TearDown puts it back so later tests are not affected.
        m_previous = setLaunchFailureHandler(
            [](std::exception_ptr failure) { ADD_FAILURE() << launchFailureText(failure).toStdString(); });
    }
    void TearDown() override { setLaunchFailureHandler(m_previous); }

private:
    LaunchFailureHandler m_previous;
};

} // namespace

TEST_F(StateTest, EqualStateIsDroppedAndChangesAreAnnounced)
{
    auto cubit = std::make_shared<NamesCubit>();
    StateLog log(*cubit);
    const QStringList names{u"Müller"_s};

    // Of these six calls three are announced: Idle equals the starting state, and the second
    // Loading and the second Loaded with the same names repeat what is there.
    cubit->setState(Idle{}); // equal to the first state
    cubit->setState(Loading{});
    cubit->setState(Loading{});
    cubit->setState(Loaded{names});
    cubit->setState(Loaded{names});
    cubit->setState(Loaded{{u"Schulz"_s}});

    const std::vector<NamesState> expected{Loading{}, Loaded{names}, Loaded{{u"Schulz"_s}}};
    EXPECT_EQ(log.states, expected);
}

TEST_F(StateTest, ClosedCubitTakesAndAnnouncesNothing)
{
    auto cubit = std::make_shared<NamesCubit>();
    cubit->setState(Loading{});
    // Attached after Loading was set, so the count covers only what follows the close.
    QSignalSpy spy(cubit.get(), &CubitBase::changed);
    cubit->close();
    EXPECT_TRUE(cubit->isClosed());

    cubit->setState(Loaded{{u"Müller"_s}});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cubit->state(), NamesState(Loading{}));
}

TEST_F(StateTest, OperationOutlivingItsPageTouchesNoFreedMemory)
{
    int finished = 0;
    int announced = 0;
    // Shows whether the cubit still exists without keeping it alive.
    std::weak_ptr<NamesCubit> watched;
    {
        ProviderScope page;
        // The first function makes the cubit, the second runs on it once it is made. Both wait for
        // the first lookup, so the 30 ms timer starts there.
        page.provide<NamesCubit>(
            [&finished] {
                auto cubit = std::make_shared<NamesCubit>();
                cubit->finished = &finished;
                return cubit;
            },
            [](NamesCubit &cubit) { launch(cubit.load(30, {u"Müller"_s})); });
        // Declared after the page and so released before it. When the block ends, the page closes
        // the cubit and the operation holds the last reference.
        const auto cubit = page.lookup<NamesCubit>();
        // Connected after the lookup, so the Loading set during it is not counted.
        QObject::connect(cubit.get(), &CubitBase::changed, [&announced] { ++announced; });
        watched = cubit;
        EXPECT_EQ(cubit->state(), NamesState(Loading{}));
    } // the page is gone while the timer runs; only the operation holds the cubit now

    {
        // The lock is itself an owner. Its own block drops it before the wait, or the last check
        // would find the cubit still alive.
        const auto during = watched.lock();
        ASSERT_TRUE(during) << "the waiting operation keeps its cubit";
        EXPECT_TRUE(during->isClosed());
    }
    announced = 0;

    // Far longer than the 30 ms delay, to leave a slow machine some room.
    spinFor(150); // the timer fires and the operation resumes (AddressSanitizer sees any stale access)
    EXPECT_EQ(finished, 1) << "the operation ran to its end";
    EXPECT_EQ(announced, 0) << "its outcome was dropped";
    EXPECT_TRUE(watched.expired()) << "the cubit went with the operation";
}

TEST_F(StateTest, OperationFinishingOnAnOpenPageIsSeen)
{
    ProviderScope page;
    page.provide<NamesCubit>([] { return std::make_shared<NamesCubit>(); });
    const auto cubit = page.lookup<NamesCubit>();
    StateLog log(*cubit);
    // Awaited instead of launched, so the outcome is already in the log on the next line.
    testsupport::await(cubit->load(1, {u"Schulz"_s}));
    const std::vector<NamesState> expected{Loading{}, Loaded{{u"Schulz"_s}}};
    EXPECT_EQ(log.states, expected);
}

namespace
{

struct Saving {
    bool operator==(const Saving &) const = default;
};
struct Saved {
    QStringList names;
    bool operator==(const Saved &) const = default;
};
struct Done {
    bool operator==(const Done &) const = default;
};
struct Failed {
    QString message;
    bool operator==(const Failed &) const = default;
};
// Words every failure itself, also one that is no std::exception.
struct Worded {
    QString message;
    static Worded fromFailure(const std::exception_ptr &failure)
    {
        // An exception_ptr cannot be looked into, so it is thrown again to sort it by type. A
        // runtime_error brings its what() along, while the thrown 7 of oddly() ends in the
        // catch-all and gets the plain sentence.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            return {u"Nicht gespeichert: "_s + QString::fromUtf8(error.what())};
        } catch (...) {
            return {u"Nicht gespeichert"_s};
        }
    }
    bool operator==(const Worded &) const = default;
};
using SaveState = std::variant<Idle, Saving, Saved, Done, Failed, Worded>;

// An operation that waits like a request, then gives its value or throws.
QCoro::Task<QStringList> names(int delayMs, bool fails)
{
    // The wait comes before the throw, so the failure arrives from the event loop and not while
    // the caller is still starting the run.
    co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    if (fails)
        throw std::runtime_error("ClientException: refused");
    co_return QStringList{u"Müller"_s};
}

// Fails with something that is no std::exception.
QCoro::Task<QStringList> oddly(bool fails)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fails)
        throw 7;
    co_return QStringList{u"Müller"_s};
}

// Gives no value, for attempt(), which has no success state to fill.
QCoro::Task<> nothing(bool fails)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fails)
        throw std::runtime_error("gone");
}

// The arguments of guardedRun are the loading, success and failure state, with void for no loading
// state. Done has no field, so the names are dropped; Failed takes the failure's text, while
// Worded builds its own through fromFailure.
class SaveCubit : public Cubit<SaveState>
{
public:
    QCoro::Task<> save(bool fails) { return guardedRun<Saving, Saved, Failed>(names(1, fails)); }
    QCoro::Task<> saveDropping(bool fails) { return guardedRun<Saving, Done, Failed>(names(1, fails)); }
    QCoro::Task<> saveWorded(bool fails) { return guardedRun<Saving, Saved, Worded>(names(1, fails)); }
    QCoro::Task<> saveOddly(bool fails) { return guardedRun<Saving, Saved, Worded>(oddly(fails)); }
    QCoro::Task<> saveQuietly() { return guardedRun<void, Saved, Failed>(names(1, false)); }
    QCoro::Task<> saveSlowly() { return guardedRun<Saving, Saved, Failed>(names(30, false)); }
    QCoro::Task<std::optional<QString>> remove(bool fails) { return attempt<Failed>(nothing(fails)); }
};

struct SaveLog {
    explicit SaveLog(SaveCubit &cubit)
    {
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this, &cubit] { states.push_back(cubit.state()); });
    }
    std::vector<SaveState> states;
};

} // namespace

TEST_F(StateTest, GuardedRunMovesThroughLoadingToItsOutcome)
{
    const QStringList read{u"Müller"_s};
    const QString refused = u"ClientException: refused"_s;
    struct Case {
        const char *what;
        // A member pointer lets one table drive every run that takes the fails flag. saveQuietly
        // and saveSlowly take none and have tests of their own.
        QCoro::Task<> (SaveCubit::*run)(bool);
        bool fails;
        std::vector<SaveState> expected;
    } cases[] = {
        {"the value goes into the success", &SaveCubit::save, false, {Saving{}, Saved{read}}},
        {"an empty success drops the value", &SaveCubit::saveDropping, false, {Saving{}, Done{}}},
        {"a failure carries what()", &SaveCubit::save, true, {Saving{}, Failed{refused}}},
        {"a failure state words its failure",
         &SaveCubit::saveWorded,
         true,
         {Saving{}, Worded{u"Nicht gespeichert: "_s + refused}}},
        {"also one that is no std::exception",
         &SaveCubit::saveOddly,
         true,
         {Saving{}, Worded{u"Nicht gespeichert"_s}}},
        {"and none without a failure", &SaveCubit::saveOddly, false, {Saving{}, Saved{read}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh cubit for each row starts at Idle, so Saving is always a change and is logged.
        auto cubit = std::make_shared<SaveCubit>();
        SaveLog log(*cubit);
        testsupport::await(((*cubit).*c.run)(c.fails));
        EXPECT_EQ(log.states, c.expected);
    }
}

TEST_F(StateTest, GuardedRunWithoutLoadingStateShowsOnlyTheOutcome)
{
    auto cubit = std::make_shared<SaveCubit>();
    SaveLog log(*cubit);
    testsupport::await(cubit->saveQuietly());
    const std::vector<SaveState> expected{Saved{{u"Müller"_s}}};
    EXPECT_EQ(log.states, expected);
}

TEST_F(StateTest, GuardedRunKeepsItsCubitAndDropsTheOutcomeOnceClosed)
{
    std::weak_ptr<SaveCubit> watched;
    int announced = 0;
    {
        auto cubit = std::make_shared<SaveCubit>();
        watched = cubit;
        launch(cubit->saveSlowly());
        // The 30 ms wait has begun but no event loop has run since, so only the part before the
        // wait can have set this.
        EXPECT_EQ(cubit->state(), SaveState(Saving{})) << "the loading state is there before the first wait";
        // Connected after Saving and closed before the outcome, so any count would come from a
        // closed cubit.
        QObject::connect(cubit.get(), &CubitBase::changed, [&announced] { ++announced; });
        cubit->close();
    }
    ASSERT_FALSE(watched.expired()) << "the waiting run keeps its cubit";
    QEventLoop loop;
    QTimer poll;
    // Polling ends the wait as soon as the cubit is gone. The 5 second limit below turns a cubit
    // that is never released into a failed check instead of a hanging test.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (watched.expired())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(watched.expired()) << "the cubit went with the run";
    EXPECT_EQ(announced, 0);
}

TEST_F(StateTest, AttemptSetsOnlyAFailureAndHandsBackItsText)
{
    auto cubit = std::make_shared<SaveCubit>();
    SaveLog log(*cubit);
    // Success leaves no trace in the states and gives nullopt. The failing call below both sets
    // Failed and returns the same text, so a caller can use either.
    EXPECT_EQ(testsupport::await(cubit->remove(false)), std::nullopt);
    EXPECT_TRUE(log.states.empty());

    EXPECT_EQ(testsupport::await(cubit->remove(true)), u"gone"_s);
    const std::vector<SaveState> expected{Failed{u"gone"_s}};
    EXPECT_EQ(log.states, expected);
}
