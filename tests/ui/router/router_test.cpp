/*
 * Tests the generic router with a small route tree and a stub sign-in state, without the
 * application's pages or a server. The fixture's config() connects the stub, the redirect, the
 * routes and a simple frame; each page builder records the widget and the state holder it made.
 * The tests navigate, then compare the router's stack with those records and ask the holders
 * whether they were closed. Calls to go(), push() and pop() take effect at once, while a sign-in
 * change is only queued and needs processEvents(). The first tests check the path matching and the
 * splitting of locations on their own.
 */
#include "core/router/router.h"
#include "core/router/router_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Stands in for the sign-in state: 0 signed out, 1 signed in.
struct StubState {
    // Signed out by default, so a test that wants the shell calls auth.set(1) before it builds its
    // router.
    int value = 0;
    bool operator==(const StubState &) const = default;
};
class StubCubit : public Cubit<StubState>
{
public:
    // Opens the protected setState() to the tests; each change is what makes a listening router
    // refresh.
    void set(int value) { setState(StubState{value}); }
};

// What each page is given; the route's own state holder.
class PageCubit : public Cubit<StubState>
{
};

// The name tells which scope a lookup was answered from.
struct Service {
    QString name;
};

// A note of one built page that outlives it. The shared pointer keeps the state holder, so
// isClosed() can be asked after the page has gone, and the QPointer turns null once the widget is
// deleted.
struct BuiltPage {
    RouteState state;
    std::shared_ptr<PageCubit> cubit;
    QPointer<QWidget> widget;
};

// Runs queued refreshes first and then the deferred deletions, which processEvents() alone would
// leave waiting because no outer event loop is running.
void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A small tree shaped like the application's: an outside sign-in page, a shell, groups with
// literal children before parameter children, and two paths that share a prefix.
class RouterTest : public ::testing::Test
{
protected:
    RouterTest()
    {
        // The outermost answer to a lookup of Service; one test puts a nearer one in front of it.
        registry.registerLazy<Service>([] { return std::make_shared<Service>(Service{u"registry"_s}); });
    }

    // Makes the builder used for nearly all routes here. It captures the fixture, so a router must
    // not outlive the test that made it.
    PageBuilder page()
    {
        return [this](PageContext &context) -> QWidget * {
            // Provided anew for each page, so every page on the stack has its own holder and
            // closing one says nothing about the others.
            context.provide<PageCubit>([] { return std::make_shared<PageCubit>(); });
            auto *widget = new QLabel(context.state().pattern);
            // Looked up after it was provided, so the record holds the same object the router will
            // close when the page leaves.
            built.push_back({context.state(), context.lookup<PageCubit>(), widget});
            return widget;
        };
    }

    // "new" and "builder" stand before ":id", which would otherwise take them as ids.
    // "builder/:id" is a single route of two segments next to "builder", not a child of it.
    QList<RouteDef> shellTree()
    {
        return {
            {u"/dashboard"_s, page(), {}},
            {u"/equipment"_s,
             page(),
             {{u"new"_s, page(), {}}, {u":id"_s, page(), {{u"edit"_s, page(), {}}}}}},
            {u"/equipment-rentals"_s, page(), {}},
            {u"/orders"_s,
             page(),
             {{u"builder"_s, page(), {}},
              {u"builder/:id"_s, page(), {}},
              {u"new"_s, page(), {}},
              {u":id"_s, page(), {}}}},
        };
    }

    // Returns a fresh configuration on each call, so a test can change its copy before building a
    // router. All copies share the fixture's registry, sign-in state and logs.
    RouterConfig config()
    {
        RouterConfig config;
        config.registry = &registry;
        // The state holder whose changes trigger a refresh; the redirect below reads the same one.
        config.refresh = &auth;
        config.redirect = [this](const RouteState &state) -> std::optional<QString> {
            // Logs the state at the moment the redirect runs, which shows whether a refresh reads
            // the current state or an older one.
            redirectSaw.append(auth.state().value);
            // A test's own rule goes first and wins if it names a target. When it is unset or has
            // no answer, the sign-in rule decides.
            if (extraRedirect)
                if (auto target = extraRedirect(state))
                    return target;
            // Staying is nullopt on both sides of the rule, so a signed-out user on /login and a
            // signed-in user elsewhere are left alone.
            const bool atSignIn = state.location == u"/login"_s;
            if (auth.state().value == 0)
                return atSignIn ? std::nullopt : std::optional(u"/login"_s);
            return atSignIn ? std::optional(u"/dashboard"_s) : std::nullopt;
        };
        // The sign-in page lies outside the shell, so it is shown without the frame.
        config.routes = {{u"/login"_s, page(), {}}};
        config.shellRoutes = shellTree();
        // Counts how often the frame is built and logs the location it was built for.
        config.shellBuilder = [this](ShellContext &context) -> QWidget * {
            ++shellsBuilt;
            frameSaw.append(context.state.location);
            auto *frame = new QWidget;
            auto *layout = new QVBoxLayout(frame);
            // The frame has to take the navigator in, as the pages are shown inside it.
            layout->addWidget(context.navigator);
            return frame;
        };
        // Called for a frame that is kept; it writes to the same log, so the last entry is where
        // the frame believes the user to be.
        config.shellUpdate = [this](QWidget *, const RouteState &wentTo) {
            frameSaw.append(wentTo.location);
        };
        return config;
    }

    // Finds the record by its widget. The pointer leads into a vector and is valid only until the
    // next page is built.
    const BuiltPage *builtFor(const QWidget *widget) const
    {
        for (const auto &page : built)
            if (page.widget == widget)
                return &page;
        return nullptr;
    }
    // Lists the stack from the bottom page to the top one. It is meant for pages made by page(),
    // since a widget without a record yields null.
    QStringList stackPatterns(const Router &router) const
    {
        QStringList patterns;
        for (QWidget *widget : router.pages())
            patterns.append(builtFor(widget)->state.pattern);
        return patterns;
    }
    // Returns a shared pointer, so a test can still ask the holder after its page has been
    // removed.
    std::shared_ptr<PageCubit> topCubit(const Router &router) const
    {
        return builtFor(router.topPage())->cubit;
    }

    // The router gets plain pointers to this registry and to auth; as fixture members they outlive
    // the routers, which are locals of the tests.
    ServiceRegistry registry;
    StubCubit auth;
    std::function<std::optional<QString>(const RouteState &)> extraRedirect;
    std::vector<BuiltPage> built;
    QList<int> redirectSaw;
    int shellsBuilt = 0;
    QStringList frameSaw; // the locations the frame was built or updated with
};

} // namespace

TEST(RouteTree, MatchesWholeSegmentsLiteralsFirstAndTakesParameters)
{
    // Matching never builds a page, so a builder that returns nothing will do.
    const PageBuilder page = [](PageContext &) -> QWidget * { return nullptr; };
    // The last entry is one route of three segments without a parent route, so /articles and
    // /articles/a1 have to match nothing.
    const QList<RouteDef> tree = {
        {u"/equipment"_s, page, {{u"new"_s, page, {}}, {u":id"_s, page, {{u"edit"_s, page, {}}}}}},
        {u"/equipment-rentals"_s, page, {}},
        {u"/orders"_s, page, {{u"builder"_s, page, {}}, {u"builder/:id"_s, page, {}}, {u":id"_s, page, {}}}},
        {u"/articles/:id/edit"_s, page, {}},
    };
    struct Case {
        QString path;
        QString pattern; // empty: no route
        QString id;
    };
    // The path is split before it is decoded: in a%20b%2Fc the encoded slash stays part of one
    // segment and the id becomes "a b/c". A trailing slash is ignored, while case and the leading
    // slash count.
    const Case cases[] = {
        {u"/equipment"_s, u"/equipment"_s, {}},
        {u"/equipment-rentals"_s, u"/equipment-rentals"_s, {}},
        {u"/equipment/new"_s, u"/equipment/new"_s, {}},
        {u"/equipment/e1"_s, u"/equipment/:id"_s, u"e1"_s},
        {u"/equipment/e1/edit"_s, u"/equipment/:id/edit"_s, u"e1"_s},
        // "new" has no child "edit": the parameter route takes it
        {u"/equipment/new/edit"_s, u"/equipment/:id/edit"_s, u"new"_s},
        {u"/equipment/"_s, u"/equipment"_s, {}},
        {u"/equipment/a%20b%2Fc"_s, u"/equipment/:id"_s, u"a b/c"_s},
        {u"/orders/builder"_s, u"/orders/builder"_s, {}},
        {u"/orders/builder/o1"_s, u"/orders/builder/:id"_s, u"o1"_s},
        {u"/orders/o1"_s, u"/orders/:id"_s, u"o1"_s},
        {u"/articles/a1/edit"_s, u"/articles/:id/edit"_s, u"a1"_s},
        {u"/articles"_s, {}, {}},
        {u"/articles/a1"_s, {}, {}},
        {u"/equipmentx"_s, {}, {}},
        {u"/equipment-rental"_s, {}, {}},
        {u"/equipment/e1/edit/more"_s, {}, {}},
        {u"/Equipment"_s, {}, {}},
        {u"equipment"_s, {}, {}},
        {u"/"_s, {}, {}},
        {QString(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto match = matchRoutes(tree, c.path);
        // An empty pattern in the row means that no route may match.
        ASSERT_EQ(match.has_value(), !c.pattern.isEmpty());
        if (!match)
            continue;
        EXPECT_EQ(match->pattern(), c.pattern);
        // A route without a parameter has no "id", so value() gives an empty string, as its row
        // expects.
        EXPECT_EQ(match->params.value(u"id"_s), c.id);
    }
}

TEST(RouteState, SplitsPathAndQueryAndDecodesTheQuery)
{
    // Repeats a key and encodes an umlaut on purpose; the 7 is the payload handed along beside the
    // text.
    const RouteState state =
        RouteState::fromLocation(u"/orders/builder/o1?copy=true&copy=false&name=M%C3%BCller"_s, 7);
    EXPECT_EQ(state.location, u"/orders/builder/o1"_s);
    // The full location keeps the encoding as given, while the query values below are decoded.
    EXPECT_EQ(state.fullLocation, u"/orders/builder/o1?copy=true&copy=false&name=M%C3%BCller"_s);
    // The first of two values for a key wins.
    EXPECT_EQ(state.query.value(u"copy"_s), u"true"_s);
    EXPECT_EQ(state.query.value(u"name"_s), u"Müller"_s);
    ASSERT_NE(state.payloadAs<int>(), nullptr);
    EXPECT_EQ(*state.payloadAs<int>(), 7);
    // Asking for another type gives null, not a converted value.
    EXPECT_EQ(state.payloadAs<QString>(), nullptr);
    EXPECT_TRUE(RouteState::fromLocation(u"/login"_s).query.isEmpty());
}

TEST_F(RouterTest, FirstLocationPassesTheRedirect)
{
    // Built while signed out: the start location is turned to /login before any page of the shell
    // is made.
    Router router(config());
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    EXPECT_EQ(router.shell(), nullptr);
    EXPECT_EQ(stackPatterns(router), QStringList{u"/login"_s});
    EXPECT_EQ(shellsBuilt, 0);

    auth.set(1);
    // Reads the new state directly while it is being built, so no events need to run first.
    Router signedIn(config());
    EXPECT_EQ(signedIn.currentLocation(), u"/dashboard"_s);
    ASSERT_NE(signedIn.shell(), nullptr);
    // The page sits inside the frame through the navigator that shellBuilder placed there.
    EXPECT_TRUE(signedIn.shell()->isAncestorOf(signedIn.topPage()));
}

TEST_F(RouterTest, ShellRoutesMadeLaterAreMadeOnceWhenALocationFirstNeedsThem)
{
    // Part of the shell's routes given, the rest made on demand: a start outside the shell makes
    // none, the first location that is none of the outside routes makes them, and both parts
    // resolve from then on.
    const QList<RouteDef> tree = shellTree();
    // Counts the calls; the lambda below holds it and the tree by reference, so both are declared
    // before the router.
    int made = 0;
    RouterConfig lazy = config();
    lazy.initialLocation = u"/login"_s;
    // Only /dashboard is given up front. Equipment, rentals and orders come from makeShellRoutes.
    lazy.shellRoutes = tree.mid(0, 1);
    lazy.makeShellRoutes = [&] {
        ++made;
        return tree.mid(1);
    };
    Router router(std::move(lazy));
    EXPECT_EQ(stackPatterns(router), QStringList{u"/login"_s});
    EXPECT_EQ(made, 0);

    // The sign-in page now redirects to /dashboard. That route is in the part already given, yet
    // the rest is made at this point, because the location is none of the outside routes.
    auth.set(1);
    processEvents();
    EXPECT_EQ(stackPatterns(router), QStringList{u"/dashboard"_s});
    EXPECT_EQ(made, 1);
    // This location and the next resolve from the part made later; the return to /dashboard uses
    // the part given at the start. The count has to stay at 1 throughout.
    router.go(u"/equipment/e1"_s);
    EXPECT_EQ(stackPatterns(router), (QStringList{u"/equipment"_s, u"/equipment/:id"_s}));
    router.go(u"/orders/o1"_s);
    EXPECT_EQ(stackPatterns(router), (QStringList{u"/orders"_s, u"/orders/:id"_s}));
    router.go(u"/dashboard"_s);
    EXPECT_EQ(stackPatterns(router), QStringList{u"/dashboard"_s});
    EXPECT_EQ(made, 1);
}

TEST_F(RouterTest, RefreshReevaluatesLaterWithTheStateCurrentThen)
{
    Router router(config());
    // Building the router has already run the redirect, so the log is emptied before it is
    // compared.
    redirectSaw.clear();

    auth.set(1);
    EXPECT_EQ(router.currentLocation(), u"/login"_s) << "the refresh is queued, not run inside the emit";
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/dashboard"_s);
    EXPECT_EQ(shellsBuilt, 1);
    // Kept to see below whether the dashboard was left and rebuilt or simply stayed.
    const auto dashboard = topCubit(router);

    // Two states emitted before the router gets to run: both refreshes read the later one.
    redirectSaw.clear();
    // Going 1, 0, 1 queues two refreshes. Each reads the state when it runs, so the log shows 1
    // and 1; had the states been captured when emitted, it would show 0 and 1 and the user would
    // pass through /login.
    auth.set(0);
    auth.set(1);
    processEvents();
    EXPECT_EQ(redirectSaw, (QList<int>{1, 1}));
    EXPECT_EQ(router.currentLocation(), u"/dashboard"_s);
    EXPECT_EQ(shellsBuilt, 1);
    // An open holder proves that the page was never taken down in between.
    EXPECT_FALSE(dashboard->isClosed());

    auth.set(0);
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    EXPECT_EQ(router.shell(), nullptr);
    EXPECT_TRUE(dashboard->isClosed());
}

TEST_F(RouterTest, GoStacksThePagesOnTheWayAndReplacesTheStack)
{
    auth.set(1);
    Router router(config());
    const auto dashboard = topCubit(router);

    // One location makes three pages, one for each route on the way, and the record is given to
    // each of them.
    router.go(u"/equipment/e1/edit"_s, u"the record"_s);
    EXPECT_TRUE(dashboard->isClosed());
    ASSERT_EQ(stackPatterns(router),
              (QStringList{u"/equipment"_s, u"/equipment/:id"_s, u"/equipment/:id/edit"_s}));
    QStringList locations;
    for (QWidget *widget : router.pages()) {
        const BuiltPage *page = builtFor(widget);
        locations.append(page->state.location);
        ASSERT_NE(page->state.payloadAs<QString>(), nullptr);
        EXPECT_EQ(*page->state.payloadAs<QString>(), u"the record"_s);
    }
    // Each page knows the location only as far as its own level, so going back shows the right
    // path.
    EXPECT_EQ(locations, (QStringList{u"/equipment"_s, u"/equipment/e1"_s, u"/equipment/e1/edit"_s}));
    // The page in the middle has the id as well, since its own segment is the parameter.
    EXPECT_EQ(builtFor(router.pages().at(1))->state.params.value(u"id"_s), u"e1"_s);
    // The frame is told the whole location, not that of the bottom page.
    EXPECT_EQ(frameSaw.constLast(), u"/equipment/e1/edit"_s);

    std::vector<std::shared_ptr<PageCubit>> equipmentCubits;
    for (QWidget *widget : router.pages())
        equipmentCubits.push_back(builtFor(widget)->cubit);

    // Takes off just the top page: its holder is closed, the one below stays open.
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.currentLocation(), u"/equipment/e1"_s);
    EXPECT_TRUE(equipmentCubits[2]->isClosed());
    EXPECT_FALSE(equipmentCubits[1]->isClosed());

    // Replaces the two pages left from before with one, so there is nothing to go back to.
    router.go(u"/orders"_s);
    EXPECT_EQ(stackPatterns(router), QStringList{u"/orders"_s});
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop()) << "the last page of the shell stays";
    EXPECT_EQ(router.currentLocation(), u"/orders"_s);
    // Covers the page popped earlier as well as the two removed by go().
    for (const auto &cubit : equipmentCubits)
        EXPECT_TRUE(cubit->isClosed());
    EXPECT_EQ(shellsBuilt, 1) << "going inside the shell keeps the frame";
}

TEST_F(RouterTest, PushKeepsTheFrameAndHandsBackTheResult)
{
    auth.set(1);
    Router router(config());
    router.go(u"/equipment"_s);
    // A snapshot of the frame's log; the pushes must add nothing to it.
    const QStringList frameBefore = frameSaw;
    QPointer<QWidget> list = router.topPage();
    const auto listCubit = topCubit(router);

    std::vector<std::any> results;
    // The handler belongs to this page alone and runs when the page is popped, with whatever value
    // pop() was given.
    router.push(u"/equipment/e1"_s, 5, [&results](std::any result) { results.push_back(std::move(result)); });
    QPointer<QWidget> detail = router.topPage();
    const auto detailCubit = topCubit(router);
    EXPECT_EQ(*builtFor(detail)->state.payloadAs<int>(), 5);
    // Pushed without a handler, so popping it must not call the one of the page below.
    router.push(u"/orders/new"_s);
    const auto wizardCubit = topCubit(router);

    EXPECT_EQ(stackPatterns(router), (QStringList{u"/equipment"_s, u"/equipment/:id"_s, u"/orders/new"_s}));
    EXPECT_EQ(router.currentLocation(), u"/orders/new"_s);
    // The current location follows the pushes, while the location last gone to stays at the list.
    EXPECT_EQ(router.lastWentTo().location, u"/equipment"_s);
    EXPECT_EQ(frameSaw, frameBefore) << "a pushed page does not move the frame's entry";

    EXPECT_TRUE(router.pop());
    EXPECT_TRUE(wizardCubit->isClosed());
    EXPECT_TRUE(results.empty()) << "the wizard was pushed without a handler";

    EXPECT_TRUE(router.isShown(detail));
    EXPECT_TRUE(router.pop(true));
    ASSERT_EQ(results.size(), 1u);
    // The pointer form of any_cast gives null for a wrong type instead of throwing, so a mismatch
    // ends in a plain test failure.
    ASSERT_NE(std::any_cast<bool>(&results[0]), nullptr);
    EXPECT_TRUE(std::any_cast<bool>(results[0]));
    EXPECT_TRUE(detailCubit->isClosed());
    EXPECT_FALSE(router.isShown(detail));
    EXPECT_FALSE(listCubit->isClosed()) << "the page below keeps its own state holder";
    EXPECT_TRUE(router.isShown(list));
    EXPECT_EQ(router.currentLocation(), u"/equipment"_s);

    processEvents();
    // The widget lives on for a moment after pop() so that a page can close itself from its own
    // event handler.
    EXPECT_TRUE(detail.isNull()) << "the popped page's widget is deleted once its event is done";
    EXPECT_FALSE(list.isNull());
}

TEST_F(RouterTest, APageLeavingOtherwiseHandsBackNothing)
{
    auth.set(1);
    Router router(config());
    int calls = 0;
    // The same counter is used for both ways of leaving below: a go() and a redirect after signing
    // out.
    router.push(u"/equipment/e1"_s, {}, [&calls](std::any) { ++calls; });
    const auto detailCubit = topCubit(router);
    router.go(u"/orders"_s);
    EXPECT_TRUE(detailCubit->isClosed());

    router.push(u"/orders/o1"_s, {}, [&calls](std::any) { ++calls; });
    auth.set(0);
    processEvents();
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
    // Only pop() hands a result back; a page removed by other means leaves its handler uncalled.
    EXPECT_EQ(calls, 0);
}

TEST_F(RouterTest, APushTheRedirectTurnsElsewhereIsAGo)
{
    auth.set(1);
    Router router(config());
    router.go(u"/equipment"_s);
    const auto listCubit = topCubit(router);
    // Set after the list is open, so the rule meets only the push.
    extraRedirect = [](const RouteState &state) -> std::optional<QString> {
        if (state.location.startsWith(u"/orders"_s))
            return u"/dashboard"_s;
        return std::nullopt;
    };
    router.push(u"/orders/new"_s);
    // Had the target been pushed, /equipment would still lie underneath.
    EXPECT_EQ(stackPatterns(router), QStringList{u"/dashboard"_s});
    EXPECT_TRUE(listCubit->isClosed());
    EXPECT_EQ(frameSaw.constLast(), u"/dashboard"_s) << "the frame follows the redirect target";
}

TEST_F(RouterTest, RedirectChainsAreFollowedUpToTheLimit)
{
    auth.set(1);
    // The redirects map a location to the next one; a location that is not in the map ends the
    // chain.
    struct Case {
        const char *name;
        QHash<QString, QString> redirects;
        QString expected; // empty: the error page
    };
    // Five steps are followed and a sixth is too many: r1 to r5 and then /orders makes five, one
    // more stop at r6 makes six. A loop, even from a location to itself, runs into the same limit
    // and shows the error page.
    const Case cases[] = {
        {"five steps",
         {{u"/r1"_s, u"/r2"_s},
          {u"/r2"_s, u"/r3"_s},
          {u"/r3"_s, u"/r4"_s},
          {u"/r4"_s, u"/r5"_s},
          {u"/r5"_s, u"/orders"_s}},
         u"/orders"_s},
        {"six steps",
         {{u"/r1"_s, u"/r2"_s},
          {u"/r2"_s, u"/r3"_s},
          {u"/r3"_s, u"/r4"_s},
          {u"/r4"_s, u"/r5"_s},
          {u"/r5"_s, u"/r6"_s},
          {u"/r6"_s, u"/orders"_s}},
         {}},
        {"a loop", {{u"/r1"_s, u"/r2"_s}, {u"/r2"_s, u"/r1"_s}}, {}},
        {"to itself", {{u"/r1"_s, u"/r1"_s}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Refers to the current row and is replaced in the next round, before another router is
        // built.
        extraRedirect = [&c](const RouteState &state) -> std::optional<QString> {
            if (c.redirects.contains(state.location))
                return c.redirects.value(state.location);
            return std::nullopt;
        };
        Router router(config());
        router.go(u"/r1"_s);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(router.showsError());
            EXPECT_EQ(router.shell(), nullptr);
        } else {
            EXPECT_FALSE(router.showsError());
            EXPECT_EQ(router.currentLocation(), c.expected);
        }
    }
}

TEST_F(RouterTest, AnUnknownLocationShowsTheErrorPageWithoutTheFrame)
{
    auth.set(1);
    Router router(config());
    router.go(u"/equipment"_s);
    const auto listCubit = topCubit(router);

    // /equipment/:id matches the beginning, but a segment is left over, so the location as a whole
    // is unknown.
    router.go(u"/equipment/e1/nothing"_s);
    EXPECT_TRUE(router.showsError());
    EXPECT_EQ(router.shell(), nullptr);
    // The error page is not part of the stack, and the pages from before are closed, not kept
    // behind it.
    EXPECT_TRUE(router.pages().isEmpty());
    EXPECT_TRUE(listCubit->isClosed());
    // The location stays what was asked for, so the message can name it.
    EXPECT_EQ(router.currentLocation(), u"/equipment/e1/nothing"_s);
    EXPECT_TRUE(router.errorMessage().contains(u"/equipment/e1/nothing"_s));

    // A push to nowhere has no page to put on top either.
    router.go(u"/equipment"_s);
    router.push(u"/nowhere"_s);
    EXPECT_TRUE(router.showsError());

    // A refresh on the error page still runs the redirect.
    auth.set(0);
    processEvents();
    EXPECT_FALSE(router.showsError());
    EXPECT_EQ(router.currentLocation(), u"/login"_s);
}

TEST_F(RouterTest, PagesFindWhatTheShellAndTheRouterProvideWhileBeingBuilt)
{
    auth.set(1);
    RouterConfig config = this->config();
    // Provided at the router's level, nearer to the pages than the registry that also knows a
    // Service.
    config.provide = [](ProviderScope &scope) {
        scope.provide<Service>([] { return std::make_shared<Service>(Service{u"router"_s}); });
    };
    // The former builder is copied out first, because the new one calls it after replacing it in
    // the configuration.
    auto shellBuilder = config.shellBuilder;
    config.shellBuilder = [shellBuilder](ShellContext &context) {
        // The shell offers the same type that page() offers per page; the probe route below
        // provides none, so its lookup goes up to this one.
        context.scope.provide<PageCubit>([] { return std::make_shared<PageCubit>(); });
        return shellBuilder(context);
    };
    QStringList seen;
    // Keeps the shell's holder reachable after the probe page has gone.
    std::shared_ptr<PageCubit> fromShell;
    config.shellRoutes.prepend({u"/probe"_s,
                                [&](PageContext &context) -> QWidget * {
                                    seen.append(context.lookup<Service>()->name);
                                    fromShell = context.lookup<PageCubit>();
                                    return new QWidget;
                                },
                                {}});
    Router router(std::move(config));
    router.go(u"/probe"_s);
    // One entry with the nearer name: the builder ran once and the router's own service hid the
    // registry's.
    EXPECT_EQ(seen, QStringList{u"router"_s});
    ASSERT_NE(fromShell, nullptr);

    router.go(u"/dashboard"_s);
    EXPECT_FALSE(fromShell->isClosed()) << "the shell's own holder lives as long as the shell";
    // Signing out leads outside the shell; the frame goes, and its holder is closed with it.
    auth.set(0);
    processEvents();
    EXPECT_TRUE(fromShell->isClosed());
}

TEST_F(RouterTest, IsShownFollowsAPageAndWhatLiesInIt)
{
    auth.set(1);
    Router router(config());
    router.go(u"/equipment"_s);
    // A child of the page, not a page itself: what counts is that the page around it is on top.
    auto *inside = new QLabel(u"Feld"_s, router.topPage());
    QPointer<QWidget> guard = inside;
    EXPECT_TRUE(router.isShown(inside));
    EXPECT_FALSE(router.isShown(router.shell())) << "the frame is no page";
    router.go(u"/orders"_s);
    // No events have run since go(), so the old page's widgets still exist. isShown() has to go by
    // the router's stack and not by whether the widget is alive.
    ASSERT_FALSE(guard.isNull()) << "still waiting for its deferred deletion";
    EXPECT_FALSE(router.isShown(inside));
}

TEST_F(RouterTest, TheViewShowsTheRootAndMayGoFirst)
{
    auth.set(1);
    // Held by pointer so that the router can be destroyed before a view in the second half.
    auto router = std::make_unique<Router>(config());
    {
        RouterView view(*router);
        view.resize(800, 600);
        view.show();
        EXPECT_TRUE(router->topPage()->isVisible());
        // The view must also follow a change from the shell to the sign-in page, which has no
        // frame.
        auth.set(0);
        processEvents();
        EXPECT_TRUE(router->topPage()->isVisible());
        EXPECT_EQ(stackPatterns(*router), QStringList{u"/login"_s});
    }
    // Without this the root would have been deleted together with the view it was shown in, and
    // the router could not go on.
    ASSERT_NE(router->host(), nullptr) << "the view hands the root back";
    auth.set(1);
    // The router keeps working with no view attached: the refresh still builds the frame and the
    // dashboard.
    processEvents();
    EXPECT_EQ(router->currentLocation(), u"/dashboard"_s);
    const auto dashboard = topCubit(*router);

    RouterView second(*router);
    // The opposite order: the router goes while a view still shows it, and the view has to get
    // through its own destruction afterwards.
    router.reset();
    EXPECT_TRUE(dashboard->isClosed()) << "the router closes what is left when it goes";
}
