#pragma once
// The shared services of the process, looked up by type. Each is registered at start-up with
// the function that makes it and comes into being at its first lookup; later lookups get the
// same instance. Asking for a type nobody registered is a programming error and throws.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace state_detail
{

// A readable name of a type for messages and the order lists ("ClientRepository", "pb::PbClient").
QString demangle(const char *name);
template <class T> QString typeName()
{
    return demangle(typeid(T).name());
}

} // namespace state_detail

class ServiceRegistry
{
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    ~ServiceRegistry();

    // The process-wide registry. It is never destroyed: services live until the process ends and
    // are not torn down after the application object is gone.
    static ServiceRegistry &instance();

    // Registering a type twice is a programming error and throws std::logic_error.
    template <class T> void registerLazy(std::function<std::shared_ptr<T>()> create)
    {
        add(typeid(T), state_detail::typeName<T>(),
            [create = std::move(create)]() -> std::shared_ptr<void> { return create(); });
    }

    // Creates the service at its first lookup. Throws std::logic_error naming the type when it was
    // never registered, when its maker returns nothing, or when making it asks for itself.
    template <class T> std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(find(typeid(T), state_detail::typeName<T>()));
    }

    template <class T> bool contains() const { return m_entries.count(typeid(T)) > 0; }

    // Type names in the order of registration, and in the order the services came into being.
    QList<QString> registeredOrder() const { return m_registeredOrder; }
    QList<QString> createdOrder() const { return m_createdOrder; }

    // Forgets every registration and drops the services made (last made, first dropped).
    void reset();

private:
    struct Entry {
        QString name;
        std::function<std::shared_ptr<void>()> create;
        std::shared_ptr<void> instance;
        bool creating = false;
    };

    void add(std::type_index type, const QString &name, std::function<std::shared_ptr<void>()> create);
    std::shared_ptr<void> find(std::type_index type, const QString &name);

    std::unordered_map<std::type_index, Entry> m_entries;
    QList<std::type_index> m_creation;
    QList<QString> m_registeredOrder;
    QList<QString> m_createdOrder;
};
