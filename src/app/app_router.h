#pragma once
#include "core/router/route_state.h"
#include "core/router/route_tree.h"
#include "features/auth/presentation/cubits/auth_cubit.h"

#include <memory>
#include <optional>

class Router;

// The application's router: the sign-in redirect, the shell around every signed-in page and the
// route tables. Built on first read; lives as long as the process.
class AppRouter
{
public:
    explicit AppRouter(std::shared_ptr<AuthCubit> auth);
    ~AppRouter();
    AppRouter(const AppRouter &) = delete;
    AppRouter &operator=(const AppRouter &) = delete;

    Router &router();
    const std::shared_ptr<AuthCubit> &authCubit() const { return m_auth; }

    // Signed out: to /login; signed in at /login: to /dashboard; the administrator's pages send
    // every other role to /dashboard. None: stay.
    static std::optional<QString> redirect(const AuthState &auth, const RouteState &state);
    // The shell entry a path belongs to, 0 to 9 (0 when no entry claims it).
    static int selectedIndex(const QString &path);
    // Every route inside the shell, in the order they are tried.
    static QList<RouteDef> shellRoutes();

private:
    std::shared_ptr<AuthCubit> m_auth;
    std::unique_ptr<Router> m_router;
};
