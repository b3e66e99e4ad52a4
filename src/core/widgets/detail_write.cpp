/*
 * Waits for a write and then reports its outcome on the page, if that still exists.
 */
#include "core/widgets/detail_write.h"

#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/widgets/notices.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> finishDetailWrite(QWidget *page, Router &router, QCoro::Task<std::optional<QString>> write,
                                QString doneText, std::function<void(bool)> setBusy,
                                std::shared_ptr<void> keepAlive)
{
    QPointer<QWidget> self(page); // the page may go while the server works
    Router *shown = &router;
    setBusy(true);
    const std::optional<QString> refusal = co_await write;
    // Released before the page check, so the state holder is let go even when the page has gone.
    keepAlive.reset();
    if (!self)
        co_return; // left meanwhile: the outcome goes nowhere
    setBusy(false);
    if (refusal) {
        Notices::show(page, pb::errorText(*refusal), NoticeKind::Error);
        co_return;
    }
    Notices::show(page, doneText);
    // The user may have moved on during the wait; an unconditional pop could close another page.
    if (shown->isShown(page))
        shown->pop(true);
}
