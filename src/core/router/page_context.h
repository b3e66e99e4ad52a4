#pragma once
#include "core/router/route_state.h"
#include "core/state/provider_scope.h"

#include <functional>
#include <memory>

class Router;

// What a route builder works with: the location it builds for, the page's own scope (closed when
// the page leaves the stack) and the router for the page's navigation.
class PageContext
{
public:
    PageContext(const RouteState &state, ProviderScope &scope, Router &router)
        : m_state(state), m_scope(scope), m_router(router)
    {
    }

    const RouteState &state() const { return m_state; }
    ProviderScope &scope() const { return m_scope; }
    Router &router() const { return m_router; }

    // A state holder of the page: made at its first lookup, `first` started on it at once.
    template <class C>
    void provide(std::function<std::shared_ptr<C>()> create, std::function<void(C &)> first = {})
    {
        m_scope.provide<C>(std::move(create), std::move(first));
    }

    // From the page's scope, the shell's, the router's, then the service registry.
    template <class C> std::shared_ptr<C> lookup() const { return m_scope.lookup<C>(); }

private:
    const RouteState &m_state;
    ProviderScope &m_scope;
    Router &m_router;
};
