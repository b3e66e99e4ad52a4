/*
 * Tests the application's redirect rules, rail index and route tables, first through static calls
 * on AppRouter and then through a live router over a real sign-in session. The static checks need
 * no server: they feed hand-made sign-in states and paths in and compare what comes out. The live
 * ones create a Session, hand its AuthCubit to an AppRouter, navigate, and read back the location,
 * the shell and the top page. A Session registers the process-wide services first, because page
 * builders look their repositories up there. Those services run over a PocketBaseService of their
 * own, not over the one the Session signs in. Changes of the sign-in state reach the router as
 * queued events, so a test runs the event loop before it looks at the result.
 */
#include "app/app_router.h"
#include "app/placeholder_page.h"
#include "app/service_registration.h"
#include "core/config/pocketbase_service.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/storage/secure_store.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/confirm_dialog.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "features/auth/presentation/pages/login_page.h"
#include "support/kept_for_run.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Lets the router react to a sign-in change and then really removes the pages it dropped, so that
// a QPointer to such a page reads null afterwards.
void processEvents()
{
    // Delivers what is queued, including the router's refresh after a change of the sign-in state.
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions for an outer event loop, and a test has none. The
    // null receiver means the deletions of every object on this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The real sign-in state over a session of its own; signed in as a new user of `role` through a
// stored sign-in, or signed out when the role is empty.
void ensureServices();

// The members are declared in the order they depend on each other, so the cubit and the repository
// are released before the service they were built over. A router using auth belongs after the
// session in a test, so that it goes first.
struct Session {
    // Held in memory, so each session starts without a stored sign-in and leaves nothing behind
    // for the next one.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<PocketBaseService> service;
    std::shared_ptr<AuthRepository> repository;
    std::shared_ptr<AuthCubit> auth;
    // Filled only when a role was given; a signed-out session leaves it default-constructed.
    TestUser user;

    // The order of the steps matters: services, then the stored sign-in, then the service that
    // reads it, then the cubit on top.
    explicit Session(const QString &role = {})
    {
        ensureServices();
        auto &server = TestServer::shared();
        if (!role.isEmpty()) {
            // A new user for each session, so the tests do not depend on each other's accounts.
            user = server.createUser(role);
            const QJsonObject signedIn = server.signIn(user.email);
            // The stored form is not the server's answer as it came: the user arrives under
            // "record" and is stored under "model", next to the token.
            const QJsonObject stored{{u"token"_s, signedIn.value(u"token"_s)},
                                     {u"model"_s, signedIn.value(u"record"_s)}};
            // Has to be finished before initialize() below, which is where the service picks the
            // sign-in up. Written later, the session would start signed out.
            await(store->write(PocketBaseService::authKey,
                               QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))));
        }
        // Shares the store just written; with another store the sign-in would not be found.
        service = std::make_unique<PocketBaseService>(QUrl(server.url()), store);
        await(service->initialize());
        repository = std::make_shared<AuthRepository>(*service);
        // Made last, when the service is initialized, so that a router built right after it can
        // already tell who is signed in.
        auth = std::make_shared<AuthCubit>(repository);
    }
};

// Pages name themselves by their title for accessibility; placeholders carry it as well.
QString titleOf(QWidget *page)
{
    // Asked first, since a placeholder answers with its own title and needs no accessible name.
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page))
        return placeholder->title();
    // No page gives an empty string, the same as a page without an accessible name. The detail
    // rows of the table below expect just that for records reached without a payload.
    return page ? page->accessibleName() : QString();
}

// The route builders look their repositories up in the process-wide registry, as at start-up:
// registered over one session of this test process, which the pages of every test share. It ends
// with the run, before the application object: pages leave their reads on the way when they go.
void ensureServices()
{
    auto &registry = ServiceRegistry::instance();
    // One registered repository stands for the whole set, which makes later calls return at once.
    // Each Session calls this, so the second and further sessions take this way.
    if (registry.contains<AuthRepository>())
        return;
    // The static's initializer runs once per process. keepForRun takes over ownership and hands
    // back a plain pointer, which stays usable for the registry until the run ends.
    static PocketBaseService *session = [] {
        auto *kept = keepForRun(std::make_unique<PocketBaseService>(
            QUrl(testsupport::TestServer::shared().url()), std::make_shared<InMemorySecureStore>()));
        // Initialized before the pointer is handed out, so no page gets a service that is still
        // starting. Its store is empty, so this service has no sign-in, whatever role the test's
        // own session has.
        testsupport::await(kept->initialize());
        return kept;
    }();
    registerServices(registry, *session);
}

// Builds an account from a record in memory, without the server. The role is a JSON value rather
// than a string so that a missing role and a null role can both be made.
SignedInAccount userWithRole(const QJsonValue &role)
{
    // The id matches the one in /users/u1/edit below, so that path is the user's own record. A
    // dispatcher is turned away even there.
    QJsonObject record{{u"id"_s, u"u1"_s}};
    // Undefined leaves the key out altogether, while Null is inserted as an explicit null; the
    // redirect test tries both.
    if (!role.isUndefined())
        record.insert(u"role"_s, role);
    return SignedInAccount::fromRecord(pb::RecordModel(record));
}

// Every route pattern of a tree, depth first.
void collectPatterns(const QList<RouteDef> &routes, const QString &parent, QStringList &out)
{
    // A child's path is relative and is joined to its parent's full pattern: "/clients/:id" and
    // "edit" give "/clients/:id/edit". Top-level paths bring their own leading slash, so nothing
    // goes in front of them.
    for (const RouteDef &route : routes) {
        const QString pattern = parent.isEmpty() ? route.path : parent + u'/' + route.path;
        out.append(pattern);
        // Passes the joined pattern on, not the route's own path, or grandchildren would lose
        // their upper segments.
        collectPatterns(route.children, pattern, out);
    }
}

} // namespace

// redirect() is a function of the sign-in state and the location alone: it returns the location to
// go to instead, or nullopt to stay. No router is needed to ask it.
TEST(AppRouter, Redirect)
{
    const AuthState admin = AuthAuthenticated{userWithRole(u"admin"_s)};
    const AuthState dispatcher = AuthAuthenticated{userWithRole(u"dispatcher"_s)};
    // The role is compared with its case: "Admin" gets no administrator rights and is treated like
    // a dispatcher.
    const AuthState capitalised = AuthAuthenticated{userWithRole(u"Admin"_s)};
    const AuthState noRole = AuthAuthenticated{userWithRole(QJsonValue::Undefined)};
    const AuthState nullRole = AuthAuthenticated{userWithRole(QJsonValue::Null)};
    // None of these states is AuthAuthenticated, so all of them count as signed out, including the
    // steps in the middle of signing in.
    const std::pair<const char *, AuthState> signedOut[] = {
        {"initial", AuthInitial{}},
        {"loading", AuthLoading{}},
        {"signed out", AuthUnauthenticated{}},
        {"code sent", AuthOtpSent{u"o1"_s, u"a@b.de"_s}},
        {"error", AuthError{u"Fehler"_s}},
    };
    for (const auto &[name, state] : signedOut) {
        SCOPED_TRACE(name);
        // The known and the unknown paths give the same answer, because the redirect does not
        // consult the route tables. /login/x shows that the sign-in page is recognised by its
        // whole path and not by a prefix.
        for (const QString &location :
             {u"/clients/new"_s, u"/dashboard"_s, u"/"_s, u"/nowhere"_s, u"/login/x"_s})
            EXPECT_EQ(AppRouter::redirect(state, RouteState::fromLocation(location)), u"/login"_s)
                << location.toStdString();
        // Staying has to be nullopt here: answering /login for /login would send the router round
        // in circles.
        EXPECT_EQ(AppRouter::redirect(state, RouteState::fromLocation(u"/login"_s)), std::nullopt);
        // The query is split off before the comparison, so a sign-in path with parameters is still
        // the sign-in page.
        EXPECT_EQ(AppRouter::redirect(state, RouteState::fromLocation(u"/login?next=x"_s)), std::nullopt);
    }

    // Holds a pointer to one of the states above, which outlive the table.
    struct Case {
        const char *who;
        const AuthState *auth;
        QString location;
        std::optional<QString> expected;
    };
    // Signed in, /login leads to the dashboard whatever its query asks for: next=/clients is not
    // followed. Settings and the user pages need the exact role "admin"; a missing, null or
    // capitalised role ends on the dashboard, and the other pages listed are open to both roles.
    const Case cases[] = {
        {"dispatcher", &dispatcher, u"/login"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/login?next=/clients"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/settings"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/users"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/users/new"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/users/u1/edit"_s, u"/dashboard"_s},
        {"dispatcher", &dispatcher, u"/clients/new"_s, std::nullopt},
        {"dispatcher", &dispatcher, u"/dashboard"_s, std::nullopt},
        {"dispatcher", &dispatcher, u"/orders/builder/o1?copy=true"_s, std::nullopt},
        {"Admin", &capitalised, u"/settings"_s, u"/dashboard"_s},
        {"no role", &noRole, u"/users/new"_s, u"/dashboard"_s},
        {"null role", &nullRole, u"/settings"_s, u"/dashboard"_s},
        {"admin", &admin, u"/login"_s, u"/dashboard"_s},
        {"admin", &admin, u"/settings"_s, std::nullopt},
        {"admin", &admin, u"/users"_s, std::nullopt},
        {"admin", &admin, u"/users/new"_s, std::nullopt},
        {"admin", &admin, u"/users/u1/edit"_s, std::nullopt},
        {"admin", &admin, u"/clients"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.who) + " at " + c.location.toStdString());
        EXPECT_EQ(AppRouter::redirect(*c.auth, RouteState::fromLocation(c.location)), c.expected);
    }
}

// The index is that of the entry to highlight in the rail, found from the start of the path, so
// list, form and detail pages of one area share it.
TEST(AppRouter, SelectedIndexFollowsThePathPrefix)
{
    // Some entries cover several areas: vehicles, equipment and rentals all belong to the fleet
    // entry at 3, articles to pricing at 8, users to settings at 9. Paths that belong to no entry
    // fall back to 0, the dashboard's own index.
    const std::pair<QString, int> cases[] = {
        {u"/dashboard"_s, 0},
        {u"/clients"_s, 1},
        {u"/clients/c1/edit"_s, 1},
        {u"/construction-sites/new"_s, 2},
        {u"/fleet"_s, 3},
        {u"/vehicles/v1"_s, 3},
        {u"/equipment-rentals/new"_s, 3},
        {u"/equipment/e1/edit"_s, 3},
        {u"/containers"_s, 4},
        {u"/bookings/b1/edit"_s, 4},
        {u"/tours/t1"_s, 5},
        {u"/orders/builder/o1"_s, 6},
        {u"/orders/new"_s, 6},
        {u"/weighing/w1/flow"_s, 7},
        {u"/pricing/trucks/new"_s, 8},
        {u"/articles/a1/edit"_s, 8},
        {u"/settings"_s, 9},
        {u"/users/new"_s, 9},
        {u"/login"_s, 0},
        {u"/"_s, 0},
        {u"/unknown"_s, 0},
    };
    for (const auto &[path, index] : cases)
        EXPECT_EQ(AppRouter::selectedIndex(path), index) << path.toStdString();
}

TEST(AppRouter, EveryRouteOfTheTablesBuildsItsPage)
{
    // One location to visit, the pattern the router must report for it, and the title of the page
    // on top. An empty title is expected where a detail page has no record to name itself by.
    struct Case {
        QString location;
        QString pattern;
        QString title;
    };
    // clang-format off
    const Case cases[] = {
        {u"/dashboard"_s, u"/dashboard"_s, u"Übersicht"_s},
        {u"/fleet"_s, u"/fleet"_s, u"Flotte"_s},
        {u"/construction-sites"_s, u"/construction-sites"_s, u"Baustellen"_s},
        {u"/construction-sites/new"_s, u"/construction-sites/new"_s, u"Neue Baustelle"_s},
        // reached without their site (no payload): an empty record, and the form creates one
        {u"/construction-sites/s1"_s, u"/construction-sites/:id"_s, QString()},
        {u"/construction-sites/s1/edit"_s, u"/construction-sites/:id/edit"_s, u"Neue Baustelle"_s},
        {u"/vehicles"_s, u"/vehicles"_s, u"Fahrzeuge"_s},
        {u"/vehicles/new"_s, u"/vehicles/new"_s, u"Neues Fahrzeug"_s},
        // reached without their vehicle (no payload): an empty record, and the form creates one
        {u"/vehicles/v1"_s, u"/vehicles/:id"_s, QString()},
        {u"/vehicles/v1/edit"_s, u"/vehicles/:id/edit"_s, u"Neues Fahrzeug"_s},
        {u"/containers"_s, u"/containers"_s, u"Container"_s},
        {u"/containers/new"_s, u"/containers/new"_s, u"Neuer Container"_s},
        // reached without their container (no payload): an empty record, and the form creates one
        {u"/containers/k1"_s, u"/containers/:id"_s, QString()},
        {u"/containers/k1/edit"_s, u"/containers/:id/edit"_s, u"Neuer Container"_s},
        {u"/tours"_s, u"/tours"_s, u"Touren"_s},
        {u"/tours/new"_s, u"/tours/new"_s, u"Neue Tour"_s},
        {u"/tours/t1"_s, u"/tours/:id"_s, u"Tour"_s},
        // reached without its tour (no payload): the form creates one
        {u"/tours/t1/edit"_s, u"/tours/:id/edit"_s, u"Neue Tour"_s},
        {u"/equipment"_s, u"/equipment"_s, u"Geräte"_s},
        {u"/equipment/new"_s, u"/equipment/new"_s, u"Neues Gerät"_s},
        // reached without their item (no payload): an empty record, and the form creates one
        {u"/equipment/e1"_s, u"/equipment/:id"_s, QString()},
        {u"/equipment/e1/edit"_s, u"/equipment/:id/edit"_s, u"Neues Gerät"_s},
        {u"/equipment-rentals"_s, u"/equipment-rentals"_s, u"Vermietung"_s},
        {u"/equipment-rentals/new"_s, u"/equipment-rentals/new"_s, u"Neue Vermietung"_s},
        // reached without their rental (no payload): an empty record, and the form creates one
        {u"/equipment-rentals/r1"_s, u"/equipment-rentals/:id"_s, u"Vermietung"_s},
        {u"/equipment-rentals/r1/edit"_s, u"/equipment-rentals/:id/edit"_s, u"Neue Vermietung"_s},
        {u"/bookings"_s, u"/bookings"_s, u"Buchungen"_s},
        {u"/bookings/new"_s, u"/bookings/new"_s, u"Neue Buchung"_s},
        {u"/bookings/b1"_s, u"/bookings/:id"_s, u"Buchung"_s},
        // reached without its booking (no payload), the form creates one
        {u"/bookings/b1/edit"_s, u"/bookings/:id/edit"_s, u"Neue Buchung"_s},
        {u"/clients"_s, u"/clients"_s, u"Kunden"_s},
        {u"/clients/new"_s, u"/clients/new"_s, u"Neuer Kunde"_s},
        // reached without their client (no payload): an empty record, and the form creates one
        {u"/clients/c1"_s, u"/clients/:id"_s, QString()},
        {u"/clients/c1/edit"_s, u"/clients/:id/edit"_s, u"Neuer Kunde"_s},
        {u"/orders"_s, u"/orders"_s, u"Angebote"_s},
        // no record server here: the builder shows its refused face at once
        {u"/orders/builder"_s, u"/orders/builder"_s, u"Angebot"_s},
        {u"/orders/builder/o1?copy=true"_s, u"/orders/builder/:id"_s, u"Angebot"_s},
        {u"/orders/new"_s, u"/orders/new"_s, u"Neues Angebot"_s},
        {u"/orders/o1"_s, u"/orders/:id"_s, u"Angebot"_s},
        {u"/weighing"_s, u"/weighing"_s, u"Waage"_s},
        {u"/weighing/billing"_s, u"/weighing/billing"_s, u"Sammelabrechnung"_s},
        {u"/weighing/new"_s, u"/weighing/new"_s, u"Waage · Auftrag"_s},
        {u"/weighing/w1"_s, u"/weighing/:id"_s, u"Waage · Auftrag"_s},
        {u"/weighing/w1/flow"_s, u"/weighing/:id/flow"_s, u"Waage · Auftrag"_s},
        {u"/articles/new"_s, u"/articles/new"_s, u"Neuer Artikel"_s},
        // reached without its article (no payload), the form creates one
        {u"/articles/a1/edit"_s, u"/articles/:id/edit"_s, u"Neuer Artikel"_s},
        {u"/users"_s, u"/users"_s, u"Benutzer"_s},
        {u"/users/new"_s, u"/users/new"_s, u"Neuer Benutzer"_s},
        // reached without its user (no payload), the form creates one
        {u"/users/u1/edit"_s, u"/users/:id/edit"_s, u"Neuer Benutzer"_s},
        {u"/settings"_s, u"/settings"_s, u"Einstellungen"_s},
        {u"/pricing"_s, u"/pricing"_s, u"Preise"_s},
        // reached without their records (no payload), the price forms create one
        {u"/pricing/locations/new"_s, u"/pricing/locations/new"_s, u"Neuer Standort"_s},
        {u"/pricing/locations/l1/edit"_s, u"/pricing/locations/:id/edit"_s, u"Neuer Standort"_s},
        {u"/pricing/trucks/new"_s, u"/pricing/trucks/new"_s, u"Neue LKW-Konfiguration"_s},
        {u"/pricing/trucks/t1/edit"_s, u"/pricing/trucks/:id/edit"_s, u"Neue LKW-Konfiguration"_s},
        {u"/pricing/bulk-goods/new"_s, u"/pricing/bulk-goods/new"_s, u"Neuer Schüttgutpreis"_s},
        {u"/pricing/bulk-goods/g1/edit"_s, u"/pricing/bulk-goods/:id/edit"_s, u"Neuer Schüttgutpreis"_s},
    };
    // clang-format on

    // The table above is the whole tree: no route missing, none extra.
    QStringList treePatterns;
    // Reads the tree directly, before any page is built, so a missing row shows up even if the
    // visits below succeed.
    collectPatterns(AppRouter::shellRoutes(), QString(), treePatterns);
    QStringList tablePatterns;
    for (const Case &c : cases)
        tablePatterns.append(c.pattern);
    // Compared as sets, because the table's order need not be the tree's; a failure prints the
    // patterns of both sides.
    EXPECT_EQ(QSet<QString>(treePatterns.begin(), treePatterns.end()),
              QSet<QString>(tablePatterns.begin(), tablePatterns.end()));
    // Sets drop duplicates, so the counts are compared too. A pattern listed twice in the tree
    // would leave the sets equal but make this count one larger.
    EXPECT_EQ(treePatterns.size(), tablePatterns.size());

    // An administrator, since a dispatcher would be sent to the dashboard from the settings and
    // user rows.
    Session session(u"admin"_s);
    AppRouter app(session.auth);
    Router &router = app.router();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // go() replaces the whole stack, so each row starts afresh and the top page belongs to
        // that row.
        router.go(c.location);
        EXPECT_FALSE(router.showsError());
        EXPECT_EQ(router.currentState().pattern, c.pattern);
        EXPECT_EQ(titleOf(router.topPage()), c.title);
        EXPECT_TRUE(qobject_cast<AppScaffold *>(router.shell()));
    }

    // The user may go anywhere, so these fail in the tables and not in the redirect. /articles,
    // /users/u1 and /pricing/trucks are only beginnings of longer routes, two others have a
    // segment too many, and /equipmentx merely starts like a route.
    for (const QString &location : {u"/"_s, u"/articles"_s, u"/users/u1"_s, u"/clients/c1/edit/x"_s,
                                    u"/equipmentx"_s, u"/pricing/trucks"_s, u"/orders/builder/o1/x"_s}) {
        SCOPED_TRACE(location.toStdString());
        router.go(location);
        EXPECT_TRUE(router.showsError());
        EXPECT_EQ(router.shell(), nullptr) << "the error page has no frame";
    }
}

// The same role rule as in the redirect test, this time seen as the location a live router ends
// on.
TEST(AppRouter, AdministratorPagesAreForAdministratorsOnly)
{
    for (const QString &role : {u"dispatcher"_s, u"admin"_s}) {
        // Session and router are made anew for each role; declared in this order, the router goes
        // before the state it listens to.
        Session session(role);
        AppRouter app(session.auth);
        Router &router = app.router();
        for (const QString &location : {u"/settings"_s, u"/users/new"_s, u"/users/u1/edit"_s}) {
            SCOPED_TRACE(QString(role + u" to "_s + location).toStdString());
            router.go(location);
            // An administrator stays at the location asked for, a dispatcher is moved to the
            // dashboard.
            EXPECT_EQ(router.currentLocation(), role == u"admin"_s ? location : u"/dashboard"_s);
        }
    }
}

TEST(AppRouter, SigningInAndOutMovesBetweenTheSignInPageAndTheShell)
{
    auto &server = TestServer::shared();
    const TestUser user = server.createUser(u"dispatcher"_s);
    // No role means an empty store, so this session starts signed out; the user above signs in by
    // code later.
    Session session;
    AppRouter app(session.auth);
    Router &router = app.router();

    // The router's first location has already passed the redirect when the constructor returns.
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    // A protected location asked for now is turned to the sign-in page and is not remembered for
    // later.
    router.go(u"/clients/new"_s);
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    EXPECT_EQ(router.shell(), nullptr);
    // Guards the very widget shown now: it tells later whether the page is still the same one and,
    // after signing in, whether it has been deleted.
    QPointer<QWidget> signInPage = router.topPage();
    ASSERT_TRUE(qobject_cast<LoginPage *>(signInPage));

    // Every step of signing in is a refresh; none leaves the sign-in page or builds it anew.
    await(session.auth->requestOtp(user.email));
    ASSERT_TRUE(std::holds_alternative<AuthOtpSent>(session.auth->state()));
    // Runs the refresh that "code sent" has queued; the page must survive it, or what the user has
    // typed would be lost.
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    EXPECT_EQ(router.topPage(), signInPage.data());

    // A copy, because verifying the code moves the cubit on to other states while the id is still
    // needed.
    const auto sent = std::get<AuthOtpSent>(session.auth->state());
    // Takes the code the server sent to this user, so the sign-in runs through the real exchange.
    await(session.auth->verifyOtp(server.readOtp(user.email), user.email, sent.otpId));
    ASSERT_TRUE(session.auth->isAuthenticated());
    // Until the queued refresh has run, the router is still on the sign-in page, even though the
    // cubit is authenticated.
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/dashboard"_s) << "not the location asked for before signing in";
    EXPECT_TRUE(qobject_cast<AppScaffold *>(router.shell()));
    // Null only because processEvents() above also carried out the deferred deletion.
    EXPECT_TRUE(signInPage.isNull());

    // Leaves a list with a form pushed on top, so that signing out has to clear a stack and not
    // just a single page.
    router.go(u"/clients"_s);
    router.push(u"/clients/new"_s);
    QPointer<QWidget> form = router.topPage();
    await(session.auth->logout());
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    EXPECT_EQ(router.shell(), nullptr);
    // A pushed page gets no exemption: the redirect to the sign-in page takes it away together
    // with the frame.
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(qobject_cast<LoginPage *>(router.topPage()));
}

TEST(AppRouter, TheFrameFollowsWhereTheUserWentNotWhatWasPushed)
{
    // A dispatcher, so that the rail can also be checked for leaving the settings entry out.
    Session session(u"dispatcher"_s);
    AppRouter app(session.auth);
    Router &router = app.router();
    // Puts the router's root into a window of its own, so the frame's buttons are clicked in a
    // shown widget.
    RouterView view(router);
    view.resize(1000, 700);
    view.show();

    router.go(u"/tours"_s);
    // Kept to compare by address below: the frame has to be the same object throughout, not one
    // built again.
    auto *scaffold = qobject_cast<AppScaffold *>(router.shell());
    ASSERT_TRUE(scaffold);
    EXPECT_EQ(scaffold->highlightedRailEntry(), u"Touren"_s);
    EXPECT_FALSE(scaffold->railEntries().contains(u"Einstellungen"_s));

    // Two pushes, the second into another area. The top page becomes the new offer while the rail
    // stays on the tours, where the user last went.
    router.push(u"/tours/t1"_s);
    router.push(u"/orders/new"_s);
    EXPECT_EQ(router.shell(), scaffold);
    EXPECT_EQ(scaffold->highlightedRailEntry(), u"Touren"_s);
    EXPECT_EQ(titleOf(router.topPage()), u"Neues Angebot"_s);

    router.go(u"/orders"_s);
    EXPECT_EQ(router.shell(), scaffold) << "going inside the shell keeps the frame";
    // The rail's label for this area differs from the title of its list page, "Angebote".
    EXPECT_EQ(scaffold->highlightedRailEntry(), u"Aufträge"_s);

    // The frame's own entries go through the router.
    scaffold->entryButton(u"Kunden"_s)->click();
    // Waits for the location instead of reading it at once, so the test does not depend on when
    // the click takes effect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.currentLocation() == u"/clients"_s; }, 2000));
    EXPECT_EQ(scaffold->highlightedRailEntry(), u"Kunden"_s);
    // One page on the stack shows that a rail entry goes and does not push; a push would have left
    // /orders underneath.
    EXPECT_FALSE(router.canPop());

    // Signing out from the frame ends on the sign-in page.
    scaffold->entryButton(u"Abmelden"_s)->click();
    // The click only opens the question; nothing is signed out before it is confirmed. The dialog
    // is looked up below the frame and must exist before its button is used.
    auto *dialog = scaffold->findChild<ConfirmDialog *>();
    ASSERT_TRUE(dialog);
    dialog->confirmButton()->click();
    // A longer limit than above, as signing out has to finish and its refresh has to run before
    // the location changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.currentLocation() == u"/login"_s; }, 5000));
    EXPECT_FALSE(session.auth->isAuthenticated());
    EXPECT_EQ(router.shell(), nullptr);
}
