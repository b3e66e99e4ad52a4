#pragma once
// A state holder for one screen task: the page shows state() and follows changed(); operations
// move it on with setState(). moc does not take templates, so the signal lives on CubitBase.
//
// Cubits are created with std::make_shared and owned by their page (its ProviderScope). A
// coroutine operation keeps its cubit alive across every wait with
//
//     const auto self = shared_from_this(); // before the first co_await
//
// which works in any class derived from Cubit<S> and gives a std::shared_ptr<Cubit<S>>.
// When the page goes it closes the cubit: the operation may finish, but what it sets is dropped.
#include <QObject>
#include <memory>
#include <utility>

class CubitBase : public QObject
{
    Q_OBJECT
public:
    ~CubitBase() override;

    bool isClosed() const { return m_closed; }
    // After close() no state is taken and nothing is emitted. Overrides call the base.
    virtual void close();

Q_SIGNALS:
    void changed();

protected:
    CubitBase() = default;

private:
    bool m_closed = false;
};

template <class S> class Cubit : public CubitBase, public std::enable_shared_from_this<Cubit<S>>
{
public:
    using State = S;

    const S &state() const { return m_state; }

protected:
    explicit Cubit(S initial = S{}) : m_state(std::move(initial)) {}

    // Drops a state equal to the current one, and every state after close().
    void setState(S next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT changed();
    }

private:
    S m_state;
};
