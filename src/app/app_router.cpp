#include "app/app_router.h"

#include "app/navigation.h"
#include "app/routes.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_scaffold.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/shared/routes/paths.h"

AppRouter::AppRouter(std::shared_ptr<AuthCubit> auth) : m_auth(std::move(auth)) {}

AppRouter::~AppRouter() = default;

std::optional<QString> AppRouter::redirect(const AuthState &auth, const RouteState &state)
{
    const auto *signedIn = std::get_if<AuthAuthenticated>(&auth);
    const bool atSignIn = state.location == paths::login.toString();
    if (!signedIn)
        return atSignIn ? std::nullopt : std::optional(paths::login.toString());
    if (atSignIn)
        return paths::dashboard.toString();
    if (isAdminOnlyPath(state.location) && !signedIn->user.isAdmin())
        return paths::dashboard.toString();
    return std::nullopt;
}

int AppRouter::selectedIndex(const QString &path)
{
    return sectionIndexFor(path);
}

QList<RouteDef> AppRouter::shellRoutes()
{
    // clang-format off
    return {
        dashboardRoute(),
        fleetRoute(),
        constructionSitesRoute(),
        vehiclesRoute(),
        containersRoute(),
        toursRoute(),
        equipmentRoute(),
        equipmentRentalsRoute(),
        bookingsRoute(),
        clientsRoute(),
        ordersRoute(),
        weighingRoute(),
        articleNewRoute(),
        articleEditRoute(),
        usersRoute(),
        settingsRoute(),
        pricingRoute(),
    };
    // clang-format on
}

Router &AppRouter::router()
{
    if (m_router)
        return *m_router;

    const std::shared_ptr<AuthCubit> auth = m_auth;
    RouterConfig config;
    // Straight where the dashboard leads at start (the sign-in page when no sign-in was stored):
    // the shell's route tables are then made only when the user enters the shell.
    const RouteState start = RouteState::fromLocation(paths::dashboard.toString());
    config.initialLocation = redirect(auth->state(), start).value_or(start.location);
    config.refresh = auth.get();
    config.redirect = [auth](const RouteState &state) { return redirect(auth->state(), state); };
    // On the router's own scope, not the shell's: a scope closes the cubits it made when it goes, and
    // the shell goes at every sign-out while the sign-in state must live on.
    config.provide = [auth](ProviderScope &scope) { scope.provide<AuthCubit>([auth] { return auth; }); };
    config.routes = {
        RouteDef{
            paths::login.toString(), [auth](PageContext &) -> QWidget * { return new LoginPage(auth); }, {}},
    };
    config.makeShellRoutes = &AppRouter::shellRoutes;
    config.shellBuilder = [auth](ShellContext &context) -> QWidget * {
        Router *router = &context.router;
        ShellHooks hooks{
            .isAdmin = [auth] { return auth->isAdmin(); },
            .go = [router](const QString &path) { router->go(path); },
            .signOut = [auth] { launch(auth->logout()); },
        };
        return new AppScaffold(navigationSections(), context.navigator, selectedIndex(context.state.location),
                               std::move(hooks));
    };
    config.shellUpdate = [](QWidget *shell, const RouteState &wentTo) {
        auto *scaffold = static_cast<AppScaffold *>(shell);
        scaffold->setSelectedIndex(selectedIndex(wentTo.location));
        scaffold->refresh();
    };
    m_router = std::make_unique<Router>(std::move(config));
    return *m_router;
}
