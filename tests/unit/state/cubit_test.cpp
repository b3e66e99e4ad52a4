// Cubits and the page scope that owns them: what a page sees through changed(), and what an
// operation that outlives its page may still touch.
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/state/provider_scope.h"
#include "support/test_server.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>
#include <variant>

using namespace Qt::StringLiterals;

namespace
{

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
        const auto self = shared_from_this();
        setState(Loading{});
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await timer;
        setState(Loaded{std::move(names)});
        if (finished)
            ++*finished;
    }

    int *finished = nullptr; // outside the cubit, so it can be read after the cubit is gone
};

// Collects the states in the order changed() announced them.
struct StateLog {
    explicit StateLog(NamesCubit &cubit)
    {
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this, &cubit] { states.push_back(cubit.state()); });
    }
    std::vector<NamesState> states;
};

void spinFor(int ms)
{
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
    std::weak_ptr<NamesCubit> watched;
    {
        ProviderScope page;
        page.provide<NamesCubit>(
            [&finished] {
                auto cubit = std::make_shared<NamesCubit>();
                cubit->finished = &finished;
                return cubit;
            },
            [](NamesCubit &cubit) { launch(cubit.load(30, {u"Müller"_s})); });
        const auto cubit = page.lookup<NamesCubit>();
        QObject::connect(cubit.get(), &CubitBase::changed, [&announced] { ++announced; });
        watched = cubit;
        EXPECT_EQ(cubit->state(), NamesState(Loading{}));
    } // the page is gone while the timer runs; only the operation holds the cubit now

    {
        const auto during = watched.lock();
        ASSERT_TRUE(during) << "the waiting operation keeps its cubit";
        EXPECT_TRUE(during->isClosed());
    }
    announced = 0;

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
    testsupport::await(cubit->load(1, {u"Schulz"_s}));
    const std::vector<NamesState> expected{Loading{}, Loaded{{u"Schulz"_s}}};
    EXPECT_EQ(log.states, expected);
}
