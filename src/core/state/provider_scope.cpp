/*
 * Makes a page's objects on first request and drops them with the page. add() stores a maker per
 * type; find() runs it, keeps the result and notes the type in m_creation, which the destructor
 * walks backwards. A null from find() sends lookup() on to the parent scope.
 */
#include "core/state/provider_scope.h"

ProviderScope::ProviderScope(ProviderScope *parent, ServiceRegistry *registry)
    : m_parent(parent), m_registry(registry ? registry
                                   : parent ? parent->m_registry
                                            : &ServiceRegistry::instance())
{
}

ProviderScope::~ProviderScope()
{
    // The page is gone: its cubits take no more states, last made first.
    for (auto it = m_creation.rbegin(); it != m_creation.rend(); ++it) {
        if (auto *cubit = m_providers.at(*it).made.cubit)
            cubit->close();
    }
    // A second pass, so that no object is released while a cubit of this scope is still open.
    for (auto it = m_creation.rbegin(); it != m_creation.rend(); ++it)
        m_providers.at(*it).made = {};
}

void ProviderScope::add(std::type_index type, Provider provider)
{
    if (m_providers.count(type))
        throw std::logic_error("ProviderScope: " + provider.name.toStdString() + " is provided twice");
    m_providers.emplace(type, std::move(provider));
}

std::shared_ptr<void> ProviderScope::find(std::type_index type)
{
    const auto it = m_providers.find(type);
    if (it == m_providers.end())
        return nullptr;
    Provider &provider = it->second;
    if (provider.made.object)
        return provider.made.object;
    if (provider.creating)
        throw std::logic_error("ProviderScope: making " + provider.name.toStdString() + " asks for itself");

    provider.creating = true;
    Made made;
    try {
        made = provider.create();
    } catch (...) {
        // Cleared so that a later lookup may try the maker again.
        provider.creating = false;
        throw;
    }
    provider.creating = false;
    if (!made.object)
        throw std::logic_error("ProviderScope: the maker of " + provider.name.toStdString() +
                               " returned nothing");
    provider.made = made;
    // Stored and noted before first runs, so a lookup of the type from there gets this object.
    m_creation.push_back(type);
    if (provider.first)
        provider.first(made.object.get());
    return made.object;
}
