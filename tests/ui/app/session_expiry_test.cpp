/*
 * Runs the program's window over a test server to check the two ways a sign-in can end: the token
 * runs out while the window is open, or the server refuses a stored one at start. The App struct
 * puts the parts together in the order they depend on each other: stored sign-in, session,
 * services, auth state, router, window. Both tests then wait for the router to reach /login and
 * read the notice from the window.
 */
#include "app/app_router.h"
#include "app/service_registration.h"
#include "app/startup.h"
#include "core/config/pocketbase_service.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/storage/secure_store.h"
#include "core/widgets/notices.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "support/recording_proxy.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The server's answer names the account "record", while the stored entry names it "model": an
// answer with token T and record R is stored as {"model":R,"token":T}.
QString storedForm(const QJsonObject &auth)
{
    const QJsonObject stored{{u"token"_s, auth.value(u"token"_s)}, {u"model"_s, auth.value(u"record"_s)}};
    return QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
}

// The program's window over a session of its own, as start-up builds it, with the route builders'
// services registered over that session.
struct App {
    // Declaration order matters: the session is built from the store and the proxy's address, and
    // the window, declared last, is destroyed before the router its view shows.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    RecordingProxy proxy;
    PocketBaseService session;
    std::shared_ptr<AuthCubit> auth;
    std::unique_ptr<AppRouter> appRouter;
    QMainWindow window;

    App(TestServer &server, const QJsonObject &signedIn)
        : proxy(QUrl(server.url())), session(proxy.url(), store)
    {
        // Has to be in the store before initialize(), which starts the session from this entry.
        store->setEntry(PocketBaseService::authKey, storedForm(signedIn));
        await(session.initialize());
        registerServices(ServiceRegistry::instance(), session);
        auth = std::make_shared<AuthCubit>(ServiceRegistry::instance().get<AuthRepository>());
        appRouter = std::make_unique<AppRouter>(auth);
        window.setCentralWidget(new RouterView(appRouter->router()));
        window.resize(1000, 700);
        window.show();
        // Connected only after initialize() has finished, yet the second test expects the notice
        // for a sign-in refused at start too.
        connectSessionNotices(&window, session);
    }
    ~App() { auth->close(); }
    Router &router() { return appRouter->router(); }
};

} // namespace

// A sign-in that runs out while the program is open leads to the sign-in page with a notice.
TEST(SessionExpiry, ATokenPastItsLifetimeLeadsToTheSignInPage)
{
    // The lifetime is a server-wide setting, so a private server keeps five-second tokens out of
    // the tests that use the shared one.
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    // the shortest token lifetime the server takes
    const auto settings =
        server.admin("PATCH", u"/api/settings"_s, {{u"recordAuthToken"_s, QJsonObject{{u"duration"_s, 5}}}});
    ASSERT_EQ(settings.status, 200) << settings.body.toStdString();
    const auto user = server.createUser(u"dispatcher"_s);
    App app(server, server.signIn(user.email));
    ASSERT_TRUE(app.auth->isAuthenticated());
    ASSERT_TRUE(waitFor([&] { return app.router().currentLocation() == u"/dashboard"_s; }));

    // A copy, so the wait below keeps judging this token whatever happens to the auth store.
    const QString token = app.session.authStore().token();
    ASSERT_TRUE(waitFor([&] { return !pb::AuthStore::isTokenValid(token); }, 15000));
    app.router().go(u"/clients"_s);

    ASSERT_TRUE(waitFor([&] { return app.router().currentLocation() == u"/login"_s; }, 10000));
    EXPECT_EQ(Notices::currentText(&app.window), sessionExpiredNotice);
    EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(app.auth->state()));
    // Waited for, as the removal may finish after the state has changed.
    EXPECT_TRUE(waitFor([&] { return !app.store->entries().contains(PocketBaseService::authKey); }));
}

// A stored sign-in that the server refuses at start: the first page is the sign-in page, with the notice.
TEST(SessionExpiry, ARefusedStoredSignInMeetsTheSignInPageWithTheNotice)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"dispatcher"_s);
    const auto signedIn = server.signIn(user.email);
    // A new password makes PocketBase reject tokens issued before it, so signedIn is refused
    // although its lifetime has not run out.
    const QString password = unique();
    ASSERT_EQ(server
                  .admin("PATCH", u"/api/collections/users/records/"_s + user.id,
                         {{u"password"_s, password}, {u"passwordConfirm"_s, password}})
                  .status,
              200);
    App app(server, signedIn);
    ASSERT_TRUE(waitFor([&] { return app.router().currentLocation() == u"/login"_s; }));
    EXPECT_EQ(Notices::currentText(&app.window), sessionExpiredNotice);
}
