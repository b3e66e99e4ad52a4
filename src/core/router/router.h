#pragma once
// The navigation between the screens, and where every page is built with its state holders.
//
// Two navigators: the root one shows a page outside the shell (the sign-in page), the shell, or the
// error page for a location that matches no route; the shell frames its own page stack. Every page
// gets a ProviderScope of its own (parent: the shell's scope, or the router's for a page outside
// the shell; then the service registry), destroyed, closing the page's cubits, exactly when the page
// leaves the stack. The page's widget is deleted later, once the event that removed it is done.
#include "core/router/page_context.h"
#include "core/router/route_state.h"
#include "core/router/route_tree.h"
#include "core/state/cubit.h"
#include "core/state/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;
class Router;

// What the shell builder gets: the shell's page stack (the frame shows it as its content), the
// location gone to, the shell's scope and the router.
struct ShellContext {
    QWidget *navigator;
    const RouteState &state;
    ProviderScope &scope;
    Router &router;
};

struct RouterConfig {
    QString initialLocation = QStringLiteral("/dashboard");
    // Runs before every navigation and on every refresh: the location to go to instead, or none.
    std::function<std::optional<QString>(const RouteState &state)> redirect;
    // Each changed() makes the router run the redirect on the current location again, queued, with
    // whatever state the source holds by then.
    CubitBase *refresh = nullptr;
    // On the root navigator, without the frame; tried before the shell's routes.
    QList<RouteDef> routes;
    // Inside the shell.
    QList<RouteDef> shellRoutes;
    // More routes inside the shell, made the first time a location matches none of `routes`: a
    // program that starts outside the shell builds these tables only when it enters it.
    std::function<QList<RouteDef>()> makeShellRoutes;
    // Builds the frame once per shell around ShellContext::navigator; empty: the bare page stack.
    std::function<QWidget *(ShellContext &context)> shellBuilder;
    // Tells an existing frame the location that was gone to (pushes do not reach it).
    std::function<void(QWidget *shell, const RouteState &wentTo)> shellUpdate;
    // The page for a location that matches no route or redirects in circles; empty: a plain one.
    std::function<QWidget *(const RouteState &state, const QString &message)> errorBuilder;
    // Provides what every page can look up, on the router's own scope (lives as long as the router).
    std::function<void(ProviderScope &scope)> provide;
    // Null: the process-wide registry.
    ServiceRegistry *registry = nullptr;
    // Redirects in one chain before the error page is shown.
    int redirectLimit = 5;
};

class Router : public QObject
{
    Q_OBJECT
public:
    using ResultHandler = std::function<void(std::any result)>;

    // Goes to the initial location at once (through the redirect).
    explicit Router(RouterConfig config, QObject *parent = nullptr);
    ~Router() override;

    // Replaces the shell's page stack by the location's pages (one per route on its way:
    // "/clients/c1" stacks the list and the detail page), each given the payload.
    void go(const QString &location, std::any payload = {});
    // Puts the location's page on top of the shell's stack; the frame keeps its selected entry.
    // `onResult` gets the value the page is popped with; a page that leaves otherwise (a go, the
    // shell leaving) hands back nothing and the handler is dropped. A push that the redirect turns
    // elsewhere, that leads out of the shell or that starts outside it is a go.
    void push(const QString &location, std::any payload = {}, ResultHandler onResult = {});
    // Closes the top page of the shell's stack; false (and nothing happens) when it is the last one.
    bool pop(std::any result = {});
    bool canPop() const;

    // The location of the page on top (with its query), or the one the error page is shown for.
    QString currentLocation() const;
    RouteState currentState() const;
    // The last location gone to (not pushed); what the frame's selected entry follows.
    RouteState lastWentTo() const { return m_lastWentTo; }

    // Whether the widget is (inside) a page that is still on a stack: ask before navigating from
    // the end of an operation that may have outlived its page.
    bool isShown(const QWidget *widget) const;

    // The root navigator's widget; RouterView shows it.
    QWidget *host() const;
    QWidget *shell() const { return m_shellWidget; }
    // Pages on the current stack, bottom first: the shell's stack, or the one page outside it.
    QList<QWidget *> pages() const;
    QWidget *topPage() const;
    bool showsError() const { return !m_errorWidget.isNull(); }
    QString errorMessage() const { return m_errorMessage; }

    ProviderScope &rootScope() const { return *m_rootScope; }

Q_SIGNALS:
    // After every navigation, with the new current location.
    void locationChanged(const QString &location);

private:
    struct Page {
        RouteState state;
        std::unique_ptr<ProviderScope> scope;
        QPointer<QWidget> widget;
        ResultHandler onResult;
    };
    struct Resolved {
        RouteState state;
        std::optional<RouteMatch> match;
        bool inShell = false;
        bool redirected = false;
        QString error;
    };

    void navigate(const QString &location, std::any payload, ResultHandler onResult, bool asPush);
    Resolved resolve(QString location, std::any payload) const;
    const QList<RouteDef> &shellRoutes() const;
    void reevaluate();

    std::unique_ptr<Page> buildPage(const RouteDef &route, RouteState state, ProviderScope *parent);
    void dropPage(Page &page);
    void dropShell();
    void dropOutside();
    void dropError();
    void showOnRoot(QWidget *widget);

    void showError(const RouteState &state, const QString &message);
    void showOutside(const RouteMatch &match, RouteState state);
    void showInShell(const RouteMatch &match, const RouteState &state);
    void pushInShell(const RouteMatch &match, RouteState state, ResultHandler onResult);

    const RouterConfig m_config;
    // shellRoutes and what makeShellRoutes made, once asked for
    mutable std::optional<QList<RouteDef>> m_shellRoutes;
    QPointer<QStackedWidget> m_host;
    std::unique_ptr<ProviderScope> m_rootScope;

    std::unique_ptr<Page> m_outside;

    QPointer<QWidget> m_shellWidget;
    QPointer<QStackedWidget> m_navigator;
    std::unique_ptr<ProviderScope> m_shellScope;
    std::vector<std::unique_ptr<Page>> m_stack;

    QPointer<QWidget> m_errorWidget;
    RouteState m_errorState;
    QString m_errorMessage;

    RouteState m_lastWentTo;
};
