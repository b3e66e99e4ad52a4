#pragma once
// The objects a page makes for itself (its cubits), found by type from the page and the pages
// below it. A scope looks in itself, then in its parents, then in the service registry. When the
// scope goes (the page is gone) it closes every cubit it made; operations still running keep
// their cubit alive and their outcome is dropped.
#include "core/state/cubit.h"
#include "core/state/service_registry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ProviderScope
{
public:
    // A parent must outlive its children. Without a registry the scope uses its parent's, and a
    // scope without parent the process-wide one.
    explicit ProviderScope(ProviderScope *parent = nullptr, ServiceRegistry *registry = nullptr);
    ProviderScope(const ProviderScope &) = delete;
    ProviderScope &operator=(const ProviderScope &) = delete;
    ~ProviderScope();

    // `create` runs at the first lookup of C; `first` then runs at once on the new object (the
    // route's first operation, started without waiting for it). Providing a type twice in one
    // scope is a programming error and throws std::logic_error.
    template <class C>
    void provide(std::function<std::shared_ptr<C>()> create, std::function<void(C &)> first = {})
    {
        Provider provider;
        provider.name = state_detail::typeName<C>();
        provider.create = [create = std::move(create)]() -> Made {
            std::shared_ptr<C> object = create();
            CubitBase *cubit = nullptr;
            if constexpr (std::is_base_of_v<CubitBase, C>)
                cubit = object.get();
            return Made{std::move(object), cubit};
        };
        if (first)
            provider.first = [first = std::move(first)](void *object) { first(*static_cast<C *>(object)); };
        add(typeid(C), std::move(provider));
    }

    // Throws std::logic_error naming the type when neither a scope nor the registry has it.
    template <class C> std::shared_ptr<C> lookup()
    {
        for (ProviderScope *scope = this; scope; scope = scope->m_parent) {
            if (auto found = scope->find(typeid(C)))
                return std::static_pointer_cast<C>(found);
        }
        return m_registry->get<C>();
    }

private:
    struct Made {
        std::shared_ptr<void> object;
        CubitBase *cubit = nullptr; // the same object, when it is a cubit
    };
    struct Provider {
        QString name;
        std::function<Made()> create;
        std::function<void(void *)> first;
        Made made;
        bool creating = false;
    };

    void add(std::type_index type, Provider provider);
    // The object of this scope for the type, made now when it was not yet; null when this scope
    // does not provide the type.
    std::shared_ptr<void> find(std::type_index type);

    ProviderScope *m_parent;
    ServiceRegistry *m_registry;
    std::unordered_map<std::type_index, Provider> m_providers;
    std::vector<std::type_index> m_creation;
};
