#include "core/config/pocketbase_service.h"
#include "core/state/launch.h"
#include "core/storage/secure_store.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

QString kind(const AuthState &state)
{
    static const char *names[] = {"Initial", "Loading", "Unauthenticated",
                                  "OtpSent", "Error",   "Authenticated"};
    QString text = QString::fromLatin1(names[state.index()]);
    if (const auto *error = std::get_if<AuthError>(&state))
        text += u':' + error->message;
    return text;
}

// Runs a step and counts it down when it has ended, its pause after a refusal included.
QCoro::Task<> countedDown(QCoro::Task<> step, std::shared_ptr<int> running)
{
    struct CountDown {
        std::shared_ptr<int> running;
        ~CountDown() { --*running; }
    } countDown{std::move(running)};
    co_await std::move(step);
}

// A sign-in stack over a real server and an in-memory store, recording every state the cubit emits.
struct SignIn {
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<PocketBaseService> session;
    std::shared_ptr<AuthRepository> repository;
    std::shared_ptr<AuthCubit> cubit;
    QStringList seen;
    // steps started and not yet ended
    std::shared_ptr<int> running = std::make_shared<int>(0);
    // changes of the auth store delivered so far
    int storeChanges = 0;

    // The pause after a refused step: short, so that tests need not wait the program's 2 seconds.
    std::chrono::milliseconds pause;

    explicit SignIn(const QString &url = TestServer::shared().url(), const QString &storedAuth = {},
                    std::chrono::milliseconds errorPause = std::chrono::milliseconds(300))
        : pause(errorPause)
    {
        if (!storedAuth.isEmpty())
            store->setEntry(PocketBaseService::authKey, storedAuth);
        session = std::make_unique<PocketBaseService>(QUrl(url), store);
        await(session->initialize());
        repository = std::make_shared<AuthRepository>(*session);
        cubit = std::make_shared<AuthCubit>(repository, pause);
        QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(),
                         [this] { seen.append(kind(cubit->state())); });
        // connected after the cubit's own handler, so a count seen means the cubit has heard it
        QObject::connect(repository.get(), &AuthRepository::authStateChanged, cubit.get(),
                         [this] { ++storeChanges; });
    }
    ~SignIn()
    {
        cubit->close();
        settle(); // let pending pauses end, so nothing outlives the test
    }

    // Starts a step as the page does (without waiting for its pause) and returns once it has an outcome.
    void run(QCoro::Task<> &&step)
    {
        ++*running;
        launch(countedDown(std::move(step), running));
        QElapsedTimer timer;
        timer.start();
        while (std::holds_alternative<AuthLoading>(cubit->state()) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Waits until every step started has ended, the pause after a refused one included.
    void settle()
    {
        EXPECT_TRUE(testsupport::waitFor([this] { return *running == 0; }));
    }

    // Waits until the change of the auth store that the last step made has been delivered.
    void awaitStoreChange(int before)
    {
        EXPECT_TRUE(testsupport::waitFor([&] { return storeChanges > before; }));
    }
};

} // namespace

TEST(AuthCubit, FirstStateFollowsTheStoredSignIn)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("dispatcher"));
    const auto auth = server.signIn(user.email);
    const auto stored = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("token"), auth.value(QStringLiteral("token"))},
                                  {QStringLiteral("model"), auth.value(QStringLiteral("record"))}})
            .toJson(QJsonDocument::Compact));
    SignIn signedIn(server.url(), stored);
    ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(signedIn.cubit->state()));
    EXPECT_EQ(std::get<AuthAuthenticated>(signedIn.cubit->state()).userRole(), QStringLiteral("dispatcher"));

    SignIn signedOut;
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(signedOut.cubit->state()));
}

TEST(AuthCubit, RefusedStepsShowTheirMessageThenFallBack)
{
    auto &server = TestServer::shared();
    // unknown address: 404
    {
        SignIn flow;
        flow.run(flow.cubit->requestOtp(unique() + QStringLiteral("@nobody.test")));
        flow.settle();
        EXPECT_EQ(flow.seen, (QStringList{"Loading", "Error:Benutzer nicht gefunden", "Unauthenticated"}));
    }
    // wrong code: 400, then back to the same code request
    {
        const auto user = server.createUser(QStringLiteral("driver"));
        SignIn flow;
        flow.run(flow.cubit->requestOtp(user.email));
        ASSERT_TRUE(std::holds_alternative<AuthOtpSent>(flow.cubit->state()));
        const auto sent = std::get<AuthOtpSent>(flow.cubit->state());
        EXPECT_EQ(sent.email, user.email);
        const auto right = server.readOtp(user.email);
        const QString wrong =
            right == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        flow.run(flow.cubit->verifyOtp(wrong, sent.email, sent.otpId));
        flow.settle();
        EXPECT_EQ(flow.seen,
                  (QStringList{"Loading", "OtpSent", "Loading", "Error:Ungültiger Code", "OtpSent"}));
        EXPECT_EQ(std::get<AuthOtpSent>(flow.cubit->state()), sent);
    }
    // server unreachable: both steps
    {
        SignIn flow(QStringLiteral("http://127.0.0.1:1"));
        flow.run(flow.cubit->requestOtp(QStringLiteral("a@b.test")));
        flow.run(flow.cubit->verifyOtp(QStringLiteral("123456"), QStringLiteral("a@b.test"),
                                       QStringLiteral("otp")));
        EXPECT_EQ(flow.seen.mid(0, 2), (QStringList{"Loading", "Error:Anmeldung fehlgeschlagen"}));
        EXPECT_EQ(flow.seen.mid(2, 2), (QStringList{"Loading", "Error:Anmeldung fehlgeschlagen"}));
    }
}

TEST(AuthCubit, TooManyCodeRequestsReadAsSuchThenFallBack)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    // the server's limit per address: five requests within its window
    const auto body = QJsonDocument(QJsonObject{{QStringLiteral("email"), user.email}}).toJson();
    for (int i = 0; i < 5; ++i) {
        const auto answer = httpRequest(
            "POST", QUrl(server.url() + QStringLiteral("/api/collections/users/request-otp")), body);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    }
    SignIn flow;
    flow.run(flow.cubit->requestOtp(user.email));
    flow.settle();
    EXPECT_EQ(flow.seen, (QStringList{"Loading", "Error:Zu viele Anfragen. Bitte später erneut versuchen.",
                                      "Unauthenticated"}));
}

TEST(AuthCubit, ACodeTheMailServerRefusedReadsAsNotDeliveredThenFallsBack)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    server.refuseMailTo(user.email);
    SignIn flow;
    flow.run(flow.cubit->requestOtp(user.email));
    flow.settle();
    server.refuseMailTo(user.email, false);
    EXPECT_EQ(flow.seen, (QStringList{"Loading", "Error:Der Anmeldecode konnte nicht zugestellt werden.",
                                      "Unauthenticated"}));
}

TEST(AuthCubit, ExpiredCodeReadsCodeAbgelaufen)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("worker"));
    SignIn flow(server.url());
    flow.run(flow.cubit->requestOtp(user.email));
    const auto sent = std::get<AuthOtpSent>(flow.cubit->state());
    const auto code = server.readOtp(user.email);
    // the code's lifetime has passed: its end lies in the past
    const auto expired =
        server.admin("PATCH", QStringLiteral("/api/collections/otp_codes/records/%1").arg(sent.otpId),
                     QJsonObject{{QStringLiteral("expires"),
                                  QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs)}});
    ASSERT_EQ(expired.status, 200) << expired.body.toStdString();
    flow.run(flow.cubit->verifyOtp(code, sent.email, sent.otpId));
    EXPECT_EQ(kind(flow.cubit->state()), QStringLiteral("Error:Code abgelaufen"));
}

TEST(AuthCubit, SignInIsSeenOnceAndSignOutAsLoadingThenSignedOut)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("admin"));
    SignIn flow;
    flow.run(flow.cubit->requestOtp(user.email));
    const auto sent = std::get<AuthOtpSent>(flow.cubit->state());
    int changes = flow.storeChanges;
    flow.run(flow.cubit->verifyOtp(server.readOtp(user.email), sent.email, sent.otpId));
    flow.awaitStoreChange(changes); // the store's own change event arrives after the step
    EXPECT_EQ(flow.seen, (QStringList{"Loading", "OtpSent", "Loading", "Authenticated"}));
    EXPECT_TRUE(flow.cubit->isAdmin());
    EXPECT_TRUE(flow.store->entries().contains(PocketBaseService::authKey));

    flow.seen.clear();
    changes = flow.storeChanges;
    flow.run(flow.cubit->logout());
    flow.awaitStoreChange(changes);
    EXPECT_EQ(flow.seen, (QStringList{"Loading", "Unauthenticated"}));
    EXPECT_FALSE(flow.store->entries().contains(PocketBaseService::authKey));
}

TEST(AuthCubit, ANewStepDuringThePauseIsNotOverwritten)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    // a pause long enough that the next step surely starts within it
    SignIn flow(server.url(), {}, std::chrono::milliseconds(1500));
    // a refused request starts the pause ...
    flow.run(flow.cubit->requestOtp(unique() + QStringLiteral("@nobody.test")));
    ASSERT_EQ(kind(flow.cubit->state()), QStringLiteral("Error:Benutzer nicht gefunden"));
    // ... and the user asks again for the right address before it ends
    flow.run(flow.cubit->requestOtp(user.email));
    ASSERT_TRUE(std::holds_alternative<AuthOtpSent>(flow.cubit->state()));
    flow.settle();
    EXPECT_TRUE(std::holds_alternative<AuthOtpSent>(flow.cubit->state()))
        << kind(flow.cubit->state()).toStdString();

    // the same for a wrong code followed at once by the right one
    const auto sent = std::get<AuthOtpSent>(flow.cubit->state());
    const auto right = server.readOtp(user.email);
    flow.run(flow.cubit->verifyOtp(right == QStringLiteral("000000") ? QStringLiteral("111111")
                                                                     : QStringLiteral("000000"),
                                   sent.email, sent.otpId));
    flow.run(flow.cubit->verifyOtp(right, sent.email, sent.otpId));
    flow.settle();
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(flow.cubit->state()))
        << kind(flow.cubit->state()).toStdString();
}

TEST(AuthCubit, UserRoleOfARecordWithoutRoleIsEmpty)
{
    const auto account = [](QJsonObject record) {
        return SignedInAccount::fromRecord(pb::RecordModel(record));
    };
    EXPECT_EQ(AuthAuthenticated{account({{QStringLiteral("id"), QStringLiteral("u1")}})}.userRole(),
              QString());
    // the same user with another role is the same state
    EXPECT_EQ((AuthAuthenticated{account({{QStringLiteral("id"), QStringLiteral("u1")},
                                          {QStringLiteral("role"), QStringLiteral("admin")}})}),
              (AuthAuthenticated{account({{QStringLiteral("id"), QStringLiteral("u1")}})}));
}
