#pragma once
#include <memory>
#include <optional>
#include <utility>

// An optional value whose copies share one unchanging instance: an expanded record that thousands of
// list rows hold (the client of every booking) is kept once instead of once per row, and a copy of a
// row costs a count instead of every field. Reads like std::optional; compares by value.
template <class T> class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<const T>(std::move(value))) {}
    SharedOptional(std::optional<T> value)
    {
        if (value)
            m_value = std::make_shared<const T>(std::move(*value));
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    void reset() { m_value.reset(); }

    bool operator==(const SharedOptional &other) const
    {
        return m_value == other.m_value || (m_value && other.m_value && *m_value == *other.m_value);
    }
    bool operator==(std::nullopt_t) const { return !m_value; }

private:
    std::shared_ptr<const T> m_value;
};
