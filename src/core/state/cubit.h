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
//
// Most operations are one guarded run (below), so a cubit operation reads
//
//     return guardedRun<XLoading, XLoaded, XError>(m_repository->getAll());
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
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

// What to tell the user about a refused step: the record server's own message when it sent one,
// else the failure's text.
QString refusalText(const std::exception_ptr &failure);

// A failure state that words a failure itself (`static Failure fromFailure(std::exception_ptr)`):
// a guarded run hands it every failure, also one that is no std::exception.
template <class Failure>
concept WordsItsFailure = requires(std::exception_ptr failure)
{
    {
        Failure::fromFailure(failure)
        } -> std::same_as<Failure>;
};

// The task without its value: for a guarded run whose success state carries none of it.
template <class T> QCoro::Task<> withoutValue(QCoro::Task<T> task)
{
    co_await task;
}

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

    // The one shape of an operation a page waits for: Loading (none for void), then Success or
    // Failure{what()} (or the failure as the state words it). Success takes the operation's value,
    // unless it is an empty struct or the operation gives none. Keeps the cubit alive until the
    // operation ends; never throws a std::exception.
    // The operation starts when its task is made, so pass the repository call straight in.
    template <class Loading, class Success, class Failure, class T>
    QCoro::Task<> guardedRun(QCoro::Task<T> operation)
    {
        const auto self = this->shared_from_this(); // the page may close while we wait
        if constexpr (!std::is_void_v<Loading>)
            setState(Loading{});
        try {
            if constexpr (std::is_void_v<T> || std::is_empty_v<Success>) {
                co_await operation;
                setState(Success{});
            } else {
                auto value = co_await operation; // a local: a braced temporary would be freed twice
                setState(Success{std::move(value)});
            }
        } catch (const std::exception &error) {
            if constexpr (WordsItsFailure<Failure>)
                setState(Failure::fromFailure(std::current_exception()));
            else
                setState(Failure{QString::fromUtf8(error.what())});
        } catch (...) {
            if constexpr (WordsItsFailure<Failure>)
                setState(Failure::fromFailure(std::current_exception()));
            else
                throw;
        }
    }

    // For a step without a state of its own (a deletion before a reload): none when it
    // succeeded; otherwise Failure{what()} is set and refusalText() of the failure given back.
    template <class Failure, class T> QCoro::Task<std::optional<QString>> attempt(QCoro::Task<T> operation)
    {
        const auto self = this->shared_from_this();
        std::optional<QString> refusal;
        try {
            co_await operation;
        } catch (const std::exception &error) {
            setState(Failure{QString::fromUtf8(error.what())});
            refusal = refusalText(std::current_exception());
        }
        co_return refusal;
    }

private:
    S m_state;
};
