/*
 * Holds shared services by type, making each at its first lookup and handing out the same object
 * afterwards. add() stores a maker, find() runs it, and reset() releases the objects in reverse
 * order of making.
 */
#include "core/state/service_registry.h"

#include <stdexcept>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

using namespace Qt::StringLiterals;

namespace state_detail
{

QString demangle(const char *name)
{
#if defined(__GNUG__)
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        const auto result = QString::fromUtf8(readable);
        std::free(readable);
        return result;
    }
    // When demangling failed, readable is null, which free() accepts.
    std::free(readable);
#endif
    auto result = QString::fromUtf8(name);
    // MSVC writes "class X" / "struct X".
    if (result.startsWith(u"class "_s))
        result.remove(0, 6);
    else if (result.startsWith(u"struct "_s))
        result.remove(0, 7);
    return result;
}

} // namespace state_detail

ServiceRegistry::~ServiceRegistry()
{
    reset();
}

ServiceRegistry &ServiceRegistry::instance()
{
    // Never deleted, so the destructor does not run at process exit and the registry stays usable
    // while other statics are destroyed.
    static auto *registry = new ServiceRegistry;
    return *registry;
}

void ServiceRegistry::add(std::type_index type, const QString &name,
                          std::function<std::shared_ptr<void>()> create)
{
    if (m_entries.count(type))
        throw std::logic_error("ServiceRegistry: " + name.toStdString() + " is registered twice");
    m_entries.emplace(type, Entry{name, std::move(create), nullptr, false});
    m_registeredOrder.append(name);
}

std::shared_ptr<void> ServiceRegistry::find(std::type_index type, const QString &name)
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw std::logic_error("ServiceRegistry: " + name.toStdString() + " is not registered");
    if (it->second.instance)
        return it->second.instance;
    if (it->second.creating)
        throw std::logic_error("ServiceRegistry: making " + name.toStdString() + " asks for itself");

    // The maker may look up other services; the map's nodes stay where they are meanwhile.
    Entry &entry = it->second;
    entry.creating = true;
    std::shared_ptr<void> made;
    try {
        made = entry.create();
    } catch (...) {
        // Left set, the flag would make the next lookup report a service asking for itself.
        entry.creating = false;
        throw;
    }
    entry.creating = false;
    if (!made)
        throw std::logic_error("ServiceRegistry: the maker of " + name.toStdString() + " returned nothing");
    entry.instance = made;
    // Noted only after the maker has returned: if A's maker looks up B, the order is B, A, and
    // reset() drops A first.
    m_creation.append(type);
    m_createdOrder.append(name);
    return made;
}

void ServiceRegistry::reset()
{
    // Last made, first dropped: a service may hold those it was made from.
    while (!m_creation.isEmpty()) {
        const auto type = m_creation.takeLast();
        // This gives up the registry's share only; an object someone else still holds lives on.
        if (const auto it = m_entries.find(type); it != m_entries.end())
            it->second.instance.reset();
    }
    // The makers go too, so a lookup after reset() throws until the type is added again.
    m_entries.clear();
    m_registeredOrder.clear();
    m_createdOrder.clear();
}
