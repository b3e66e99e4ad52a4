#pragma once
// Dialogs a caller waits on: one answer per dialog, delivered on a later turn of the event loop.
//
//     auto *dialog = new SomeDialog(this, ...);          // derives from AnswerOnceDialog
//     QPointer<Page> self(this);                         // the page may go while it is open
//     const auto value = co_await awaitAnswer(dialog, &SomeDialog::value);
//     if (!value || !self) co_return;
#include <QCoro/QCoroTask>
#include <QDialog>

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A dialog that answers exactly once: when it finishes (a button, escape, its window closed) or,
// when it never did, as it is destroyed (its parent went first). Once it has answered it deletes
// itself later; a parent that goes before that takes it along, and the pending deletion lapses.
// It never uses WA_DeleteOnClose, and nobody else deletes it.
class AnswerOnceDialog : public QDialog
{
    Q_OBJECT
public:
    bool isAnswered() const { return m_answered; }

Q_SIGNALS:
    // Once. `given` is true when the dialog was accepted: its own value is read now, while it
    // still stands. False when it was left, and always from the destructor.
    void answered(bool given);

protected:
    explicit AnswerOnceDialog(QWidget *parent, Qt::WindowFlags flags = {});
    ~AnswerOnceDialog() override;

private:
    void answer(bool given);

    bool m_answered = false;
};

namespace answer_detail
{
// Once the dialog answered: take(given) at once, then() on a later turn unless `context` went.
void whenAnswered(AnswerOnceDialog *dialog, const QObject *context, std::function<void(bool)> take,
                  std::function<void()> then);

template <class Dialog, class Read> using Value = std::decay_t<std::invoke_result_t<Read &, Dialog &>>;

// What a waiting coroutine shares with the connection that resumes it; the connection keeps its
// own reference, so neither outlives what it needs.
template <class T> struct Waiting {
    T value{};
    bool arrived = false;
    std::coroutine_handle<> handle;
};

template <class T> struct WaitAwaiter {
    std::shared_ptr<Waiting<T>> waiting;
    bool await_ready() const noexcept { return waiting->arrived; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiting->handle = handle; }
    T await_resume() { return std::move(waiting->value); }
};
} // namespace answer_detail

// Runs onAnswer(value) once, on the turn after the dialog answered, never inside its own event
// handling, so that what it starts may delete the dialog's parent; not at all when `context`
// (when given) went first. value is std::invoke(read, dialog) for an accepted dialog, read while
// the dialog still stands, and a default value when it was left any other way.
template <class Dialog, class Read, class OnAnswer>
void whenAnswered(Dialog *dialog, const QObject *context, Read read, OnAnswer onAnswer)
{
    using T = answer_detail::Value<Dialog, Read>;
    auto value = std::make_shared<T>();
    answer_detail::whenAnswered(
        dialog, context,
        [dialog, value, read = std::move(read)](bool given) mutable {
            if (given)
                *value = std::invoke(read, *dialog);
        },
        [value, onAnswer = std::move(onAnswer)]() mutable { onAnswer(std::move(*value)); });
}

// Opens the dialog (open(), never a blocking exec()) and waits for its answer, as whenAnswered
// delivers it. A dialog that is gone or has answered before gives the default value at once.
template <class Dialog, class Read>
QCoro::Task<answer_detail::Value<Dialog, Read>> awaitAnswer(Dialog *dialog, Read read)
{
    using T = answer_detail::Value<Dialog, Read>;
    // A named awaiter: g++ 12 destroys a braced temporary in a co_await twice.
    answer_detail::WaitAwaiter<T> awaiter{std::make_shared<answer_detail::Waiting<T>>()};
    if (!dialog || dialog->isAnswered()) {
        awaiter.waiting->arrived = true;
    } else {
        whenAnswered(dialog, nullptr, std::move(read), [waiting = awaiter.waiting](T value) {
            waiting->value = std::move(value);
            waiting->arrived = true;
            if (auto handle = std::exchange(waiting->handle, {}))
                handle.resume();
        });
        static_cast<QDialog *>(dialog)->open(); // past a subclass's own static open()
    }
    T value = co_await awaiter;
    co_return value;
}

// Whether the dialog was accepted.
inline QCoro::Task<bool> awaitAnswer(AnswerOnceDialog *dialog)
{
    return awaitAnswer(dialog, [](AnswerOnceDialog &) { return true; });
}
