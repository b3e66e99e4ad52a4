#pragma once
// The end of a write a detail page waits for (a delete, a move, a status change).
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
