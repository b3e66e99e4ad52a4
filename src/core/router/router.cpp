/*
 * Carries out navigation: a location runs through the redirect and the route tables, and the
 * outcome decides whether the error page, a page outside the shell or the shell's page stack is
 * shown. Showing one of these drops the other two. A page pairs a widget with a scope nested in
 * the shell's or the root's, so scopes must close from the inside out: pages, then shell, then
 * root. Navigation removes widgets with deleteLater() but closes their scopes at once, so a
 * removed widget can briefly outlive its state holders.
 */
#include "core/router/router.h"

#include <QLabel>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace
{

QWidget *plainErrorPage(const RouteState &, const QString &message)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Seite nicht gefunden"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    // the theme sizes its fonts in pixels, where pointSizeF() is -1
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * 1.4));
    else
        font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    title->setAccessibleName(title->text());
    auto *text = new QLabel(message);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setAccessibleName(message);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// The state a route on the way to `target` sees: the location up to that route and its parameters.
// The payload goes to every route on the way (a detail page below an edit page shows the same
// record); the query belongs to the last one.
RouteState stepState(const RouteState &target, const RouteMatch::Step &step)
{
    // Both are split as in matching, so pattern segment i stands for location segment i. For the
    // target "/clients/c1/edit" and the step "/clients/:id" this gives the location "/clients/c1"
    // and id = "c1".
    const QStringList location = segmentsOf(target.location);
    const QStringList pattern = segmentsOf(step.pattern);
    RouteState state;
    state.location = u'/' + location.mid(0, pattern.size()).join(u'/');
    state.fullLocation = state.location;
    state.pattern = step.pattern;
    state.payload = target.payload;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i).startsWith(u':'))
            state.params.insert(pattern.at(i).mid(1), QUrl::fromPercentEncoding(location.at(i).toUtf8()));
    }
    return state;
}

} // namespace

Router::Router(RouterConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_host(new QStackedWidget),
      m_rootScope(std::make_unique<ProviderScope>(nullptr, m_config.registry))
{
    m_host->setAccessibleName(QStringLiteral("Brantel"));
    // Has to come before the first go() below, whose pages may already look these things up.
    if (m_config.provide)
        m_config.provide(*m_rootScope);
    if (m_config.refresh) {
        // Queued: the redirect then reads the state current when it runs, not the one that was emitted.
        connect(m_config.refresh, &CubitBase::changed, this, &Router::reevaluate, Qt::QueuedConnection);
    }
    go(m_config.initialLocation.isEmpty() ? QStringLiteral("/") : m_config.initialLocation);
}

Router::~Router()
{
    // Widgets go first, while the scopes they were built with still exist; then the scopes,
    // children before the parents they point to. The host may already have been deleted by a
    // parent widget, in which case the pointer is null and the delete does nothing.
    delete m_host.data();
    delete m_navigator.data(); // when no frame took it
    m_stack.clear();
    m_shellScope.reset();
    m_outside.reset();
    m_rootScope.reset();
}

void Router::go(const QString &location, std::any payload)
{
    navigate(location, std::move(payload), {}, false);
}

void Router::push(const QString &location, std::any payload, ResultHandler onResult)
{
    navigate(location, std::move(payload), std::move(onResult), true);
}

bool Router::pop(std::any result)
{
    if (!canPop())
        return false;
    // The page leaves the stack before anything else happens, so the signal and the handler below
    // already see the page underneath as the current one. canPop() has made sure that there is
    // one.
    std::unique_ptr<Page> page = std::move(m_stack.back());
    m_stack.pop_back();
    if (m_navigator && m_stack.back()->widget)
        m_navigator->setCurrentWidget(m_stack.back()->widget);
    // Taken out of the page, which is destroyed before the handler runs.
    ResultHandler handler = std::move(page->onResult);
    dropPage(*page);
    page.reset();
    Q_EMIT locationChanged(currentLocation());
    // Called last, with the stack settled, because a handler may navigate itself: the one from
    // pushEditThenClose() pops the next page from here.
    if (handler)
        handler(std::move(result));
    return true;
}

bool Router::canPop() const
{
    return m_stack.size() > 1;
}

QString Router::currentLocation() const
{
    return currentState().fullLocation;
}

RouteState Router::currentState() const
{
    if (m_errorWidget)
        return m_errorState;
    if (m_outside)
        return m_outside->state;
    if (!m_stack.empty())
        return m_stack.back()->state;
    return {};
}

bool Router::isShown(const QWidget *widget) const
{
    // Walks up the parents, so a button deep inside a page counts as shown with it. A popped
    // page's widget may still exist until its deferred deletion, but it is no longer found on the
    // stack. Null gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (m_outside && m_outside->widget == w)
            return true;
        for (const auto &page : m_stack) {
            if (page->widget == w)
                return true;
        }
    }
    return false;
}

QWidget *Router::host() const
{
    return m_host;
}

QList<QWidget *> Router::pages() const
{
    QList<QWidget *> result;
    if (m_outside)
        result.append(m_outside->widget);
    for (const auto &page : m_stack)
        result.append(page->widget);
    return result;
}

QWidget *Router::topPage() const
{
    const auto all = pages();
    return all.isEmpty() ? nullptr : all.constLast();
}

void Router::navigate(const QString &location, std::any payload, ResultHandler onResult, bool asPush)
{
    Resolved resolved = resolve(location, std::move(payload));
    if (!resolved.match) {
        m_lastWentTo = resolved.state;
        showError(resolved.state, resolved.error);
    } else if (!resolved.inShell) {
        // Copied here because the state is moved into the page on the next line.
        m_lastWentTo = resolved.state;
        showOutside(*resolved.match, std::move(resolved.state));
    } else if (asPush && !resolved.redirected && m_shellWidget && !m_stack.empty()) {
        // The one branch that keeps `onResult` and leaves m_lastWentTo alone; in the others the
        // handler is dropped when this call ends.
        pushInShell(*resolved.match, std::move(resolved.state), std::move(onResult));
    } else {
        m_lastWentTo = resolved.state;
        showInShell(*resolved.match, resolved.state);
    }
    Q_EMIT locationChanged(currentLocation());
}

Router::Resolved Router::resolve(QString location, std::any payload) const
{
    Resolved resolved;
    QStringList chain{location};
    for (;;) {
        resolved.state = RouteState::fromLocation(location, std::move(payload));
        resolved.match = matchRoutes(m_config.routes, resolved.state.location);
        resolved.inShell = false;
        if (!resolved.match) {
            resolved.match = matchRoutes(shellRoutes(), resolved.state.location);
            resolved.inShell = resolved.match.has_value();
        }
        // Filled in before the redirect runs, so that it can decide by pattern and parameters. For
        // a location without a match it runs too, with an empty pattern.
        if (resolved.match) {
            resolved.state.pattern = resolved.match->pattern();
            resolved.state.params = resolved.match->params;
        }

        const std::optional<QString> target =
            m_config.redirect ? m_config.redirect(resolved.state) : std::nullopt;
        // A redirect that names the location it was asked about counts as none, so a rule may
        // answer "/login" for "/login" without being taken for a circle.
        if (!target || *target == location)
            break;
        // The chain holds each location visited so far: "/a" to "/b" and back to "/a" ends here
        // with "/a → /b → /a", and the state stays that of "/b".
        if (chain.contains(*target)) {
            chain.append(*target);
            resolved.match.reset();
            resolved.error =
                QStringLiteral("Weiterleitung im Kreis: %1").arg(chain.join(QStringLiteral(" → ")));
            return resolved;
        }
        chain.append(*target);
        // The chain also contains the starting location, hence the minus one: with a limit of 5,
        // five redirects pass and the sixth ends in the error.
        if (chain.size() - 1 > m_config.redirectLimit) {
            resolved.match.reset();
            resolved.error =
                QStringLiteral("Zu viele Weiterleitungen: %1").arg(chain.join(QStringLiteral(" → ")));
            return resolved;
        }
        // The payload was meant for the location asked for, not for the one redirected to.
        location = *target;
        // It was moved from at the top of the loop; the reset makes it definitely empty for the
        // next round.
        payload.reset();
        resolved.redirected = true;
    }
    if (!resolved.match)
        resolved.error = QStringLiteral("Keine Seite unter „%1“.").arg(resolved.state.location);
    return resolved;
}

const QList<RouteDef> &Router::shellRoutes() const
{
    // Filled once and then kept, because the steps of a RouteMatch point at the routes in this
    // list.
    if (!m_shellRoutes) {
        m_shellRoutes = m_config.shellRoutes;
        if (m_config.makeShellRoutes)
            m_shellRoutes->append(m_config.makeShellRoutes());
    }
    return *m_shellRoutes;
}

void Router::reevaluate()
{
    if (!m_config.redirect)
        return;
    // Only a different target causes a navigation, so a refresh without consequences keeps the
    // open pages and their state. go() resolves the target through the redirect again, which
    // follows longer chains.
    const RouteState state = currentState();
    const std::optional<QString> target = m_config.redirect(state);
    if (target && *target != state.fullLocation)
        go(*target);
}

std::unique_ptr<Router::Page> Router::buildPage(const RouteDef &route, RouteState state,
                                                ProviderScope *parent)
{
    auto page = std::make_unique<Page>();
    page->state = std::move(state);
    page->scope = std::make_unique<ProviderScope>(parent);
    // The context lives only for the builder call, so a builder must not keep a reference to it.
    // The state and scope it refers to belong to the heap-allocated Page and keep their address
    // when the page moves onto the stack.
    PageContext context(page->state, *page->scope, *this);
    QWidget *widget = route.build(context);
    if (!widget)
        throw std::logic_error("Router: the builder of " + page->state.pattern.toStdString() +
                               " returned no page");
    page->widget = widget;
    return page;
}

void Router::dropPage(Page &page)
{
    // If the widget was already deleted elsewhere the pointer is null and only the scope is left
    // to close.
    if (QWidget *widget = page.widget) {
        widget->hide();
        if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
            stack->removeWidget(widget);
        // Deferred because the call that led here may come from one of the page's own event
        // handlers.
        widget->deleteLater();
    }
    page.scope.reset();
}

void Router::dropShell()
{
    // From the top down, and before the shell's scope, which is the parent of the pages' scopes.
    while (!m_stack.empty()) {
        dropPage(*m_stack.back());
        m_stack.pop_back();
    }
    m_shellScope.reset();
    if (QWidget *shell = m_shellWidget) {
        shell->hide();
        if (m_host)
            m_host->removeWidget(shell);
        shell->deleteLater();
    }
    // Deleted with the frame when the frame took it; on its own otherwise.
    if (m_navigator)
        m_navigator->deleteLater();
    m_shellWidget.clear();
    m_navigator.clear();
}

void Router::dropOutside()
{
    if (m_outside) {
        dropPage(*m_outside);
        m_outside.reset();
    }
}

void Router::dropError()
{
    if (QWidget *error = m_errorWidget) {
        error->hide();
        if (m_host)
            m_host->removeWidget(error);
        error->deleteLater();
    }
    m_errorWidget.clear();
    m_errorMessage.clear();
    m_errorState = {};
}

void Router::showOnRoot(QWidget *widget)
{
    m_host->addWidget(widget);
    m_host->setCurrentWidget(widget);
}

void Router::showError(const RouteState &state, const QString &message)
{
    dropShell();
    dropOutside();
    dropError();
    // Set after dropError(), which clears both.
    m_errorState = state;
    m_errorMessage = message;
    QWidget *page = m_config.errorBuilder ? m_config.errorBuilder(state, message) : nullptr;
    m_errorWidget = page ? page : plainErrorPage(state, message);
    showOnRoot(m_errorWidget);
}

void Router::showOutside(const RouteMatch &match, RouteState state)
{
    dropShell();
    dropOutside();
    dropError();
    // Builds just the innermost route's page; outer routes in the match get no page, unlike in
    // showInShell().
    m_outside = buildPage(match.route(), std::move(state), m_rootScope.get());
    showOnRoot(m_outside->widget);
}

void Router::showInShell(const RouteMatch &match, const RouteState &state)
{
    dropOutside();
    dropError();
    // An existing frame is kept and only its pages are replaced, so it has to be known here
    // whether the frame built below is new.
    const bool existed = !m_shellWidget.isNull();
    while (!m_stack.empty()) {
        dropPage(*m_stack.back());
        m_stack.pop_back();
    }
    if (!existed) {
        // The frame first: what it provides on the shell's scope is there when the pages are built.
        m_shellScope = std::make_unique<ProviderScope>(m_rootScope.get());
        m_navigator = new QStackedWidget;
        ShellContext context{m_navigator, state, *m_shellScope, *this};
        QWidget *shell = m_config.shellBuilder ? m_config.shellBuilder(context) : nullptr;
        // Without a frame the page stack itself is the shell, and both pointers name the same
        // widget.
        m_shellWidget = shell ? shell : m_navigator.data();
        showOnRoot(m_shellWidget);
    }

    // Builds bottom to top: "/clients/c1" stacks the list, then the detail page. A route without a
    // builder adds only its path segments. A match ends on a route with a builder, so the stack is
    // not empty afterwards.
    for (qsizetype i = 0; i < match.steps.size(); ++i) {
        const RouteMatch::Step &step = match.steps.at(i);
        if (!step.route->build)
            continue;
        RouteState stepped = i == match.steps.size() - 1 ? state : stepState(state, step);
        m_stack.push_back(buildPage(*step.route, std::move(stepped), m_shellScope.get()));
        m_navigator->addWidget(m_stack.back()->widget);
    }
    m_navigator->setCurrentWidget(m_stack.back()->widget);

    // A new frame has already received the location through its ShellContext.
    if (existed && m_config.shellUpdate)
        m_config.shellUpdate(m_shellWidget, state);
}

void Router::pushInShell(const RouteMatch &match, RouteState state, ResultHandler onResult)
{
    // Only the innermost page is added: pushing "/clients/c1/edit" puts the edit page on top
    // without building list and detail below it.
    std::unique_ptr<Page> page = buildPage(match.route(), std::move(state), m_shellScope.get());
    page->onResult = std::move(onResult);
    m_navigator->addWidget(page->widget);
    m_navigator->setCurrentWidget(page->widget);
    m_stack.push_back(std::move(page));
}
