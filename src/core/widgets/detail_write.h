#pragma once
// The end of a write a detail page waits for (a delete, a move, a status change).
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QWidget;
class Router;

// While the write runs, setBusy(true) holds the page's buttons; keepAlive (the page's state
// holder) lives until the write has ended. A refusal shows its text (the server's message, never
// the raw failure) and the page stays; a success shows doneText and closes the page with true,
// so the list below reloads after the write. A page that went meanwhile hears nothing.
QCoro::Task<> finishDetailWrite(QWidget *page, Router &router, QCoro::Task<std::optional<QString>> write,
                                QString doneText, std::function<void(bool)> setBusy,
                                std::shared_ptr<void> keepAlive);

// The same for a page whose own setBusy holds its buttons: the calls reach the page only while it
// is there. Not a coroutine itself, so no temporary lives in a wait.
template <class Page>
QCoro::Task<> finishDetailWrite(Page *page, Router &router, QCoro::Task<std::optional<QString>> write,
                                QString doneText, void (Page::*setBusy)(bool),
                                std::shared_ptr<void> keepAlive)
{
    QPointer<Page> self(page);
    return finishDetailWrite(static_cast<QWidget *>(page), router, std::move(write), std::move(doneText),
                             std::function<void(bool)>([self, setBusy](bool busy) {
                                 if (self)
                                     (self.data()->*setBusy)(busy);
                             }),
                             std::move(keepAlive));
}
