/*
 * Hooks the close onto the pushed page's result: the router runs the handler after its pop, and
 * the QPointer is null if `page` was deleted meanwhile.
 */
#include "core/router/edit_then_close.h"

#include "core/router/router.h"

#include <QPointer>
#include <QWidget>

void pushEditThenClose(Router &router, QWidget *page, const QString &location, std::any payload)
{
    QPointer<QWidget> self(page);
    Router *shown = &router;
    router.push(location, std::move(payload), [self, shown](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && shown->isShown(self) && shown->topPage() == self)
            shown->pop(true);
    });
}
