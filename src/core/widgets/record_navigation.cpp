/*
 * Ties a follow-up action to a page while something slower runs: another page, a dialog or a
 * server call. The page may be deleted meanwhile, so each function holds it in a QPointer and
 * tests that before acting on it. The router is held by plain pointer or reference and must
 * outlive the wait. The two confirm functions ask first and then hand over to changeAndLeave(),
 * which closes the page with true, the value pushThenReload() takes as a save.
 */
#include "core/widgets/record_navigation.h"

#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/notices.h"

#include <QPointer>
#include <QWidget>

void pushThenReload(Router &router, QWidget *page, const QString &location, std::any payload,
                    ReloadAfter when, std::function<void()> reload)
{
    QPointer<QWidget> self(page);
    Router *shown = &router;
    router.push(location, std::move(payload), [self, shown, when, reload](std::any result) {
        // The pointer form of any_cast gives null for an empty result or another type, so closing
        // without a bool counts as not saved.
        const bool *saved = std::any_cast<bool>(&result);
        if (when == ReloadAfter::Save && !(saved && *saved))
            return;
        if (self && shown->isShown(self) && reload)
            reload();
    });
}

void pushEditThenLeave(Router &router, QWidget *page, const QString &location, std::any payload)
{
    QPointer<QWidget> self(page);
    Router *shown = &router;
    router.push(location, std::move(payload), [self, shown](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        // pop() acts on the router's top page, so without the topPage() test it could close a
        // different page opened above this one.
        if (saved && *saved && self && shown->isShown(self) && shown->topPage() == self)
            shown->pop(true);
    });
}

// change, busy and doneText come by value, so the coroutine keeps them alive while it is
// suspended. busy and change are called untested and must not be empty.
QCoro::Task<bool> changeAndLeave(QWidget *page, Router &router, DeleteCall change,
                                 std::function<void(bool)> busy, QString doneText)
{
    QPointer<QWidget> self(page); // the page may go while the server waits
    Router *shown = &router;
    busy(true);
    auto pending = change();
    const auto refusal = co_await pending;
    // With the page gone there is nothing left to unlock or close, but the caller still learns
    // whether the change went through.
    if (!self)
        co_return !refusal;
    if (refusal) {
        busy(false);
        Notices::show(self, pb::errorText(*refusal));
        co_return false;
    }
    // Shown before the page closes, while self still leads to the window; the notice belongs to
    // the window and outlasts the page.
    Notices::show(self, doneText);
    if (shown->isShown(self) && shown->topPage() == self)
        shown->pop(true);
    co_return true;
}

QCoro::Task<> confirmChangeAndLeave(QWidget *page, Router &router, ChangeQuestion question, DeleteCall change,
                                    std::function<void(bool)> busy, QString doneText)
{
    QPointer<QWidget> self(page); // the page may go while the dialog is open
    const bool confirmed =
        co_await ConfirmDialog::ask(page, question.title, question.text, question.confirmLabel,
                                    QStringLiteral("Abbrechen"), question.confirmRole);
    // Cancelling and losing the page end the same way: the change is never started.
    if (!confirmed || !self)
        co_return;
    // made outside the co_await: g++ 12 frees temporaries of an awaited call twice
    auto pending = changeAndLeave(page, router, std::move(change), std::move(busy), std::move(doneText));
    co_await pending;
}

QCoro::Task<> confirmDeleteAndLeave(QWidget *page, Router &router, DeleteCall remove,
                                    std::function<void(bool)> busy, QString doneText)
{
    QPointer<QWidget> self(page); // the page may go while the dialog or the server waits
    const bool confirmed = co_await ConfirmDialog::askDelete(page);
    if (!confirmed || !self)
        co_return;
    // Held in a local variable for the same reason as in confirmChangeAndLeave(). The bool answer
    // is not needed, as changeAndLeave() has already told the user.
    auto pending = changeAndLeave(page, router, std::move(remove), std::move(busy), std::move(doneText));
    co_await pending;
}
