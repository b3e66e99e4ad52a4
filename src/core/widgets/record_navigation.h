#pragma once
// How record pages open each other and come back: a list that reloads after the page it opened,
// a detail page that makes way after an edit, and a delete that waits for the server.
#include "core/theme/button_role.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <any>
#include <functional>
#include <optional>

class QWidget;
class Router;

enum class ReloadAfter {
    Save,     // only when the page closed with true (a form that saved)
    AnyReturn // whatever the page closed with (a detail page, also by the back action)
};

// Pushes location with payload; when that page has closed as `when` says and `page` is still
// shown, calls reload.
void pushThenReload(Router &router, QWidget *page, const QString &location, std::any payload,
                    ReloadAfter when, std::function<void()> reload);

// For a detail page that never reads its record again: opens the edit form, and after a save the
// page, while on top, closes with true so that the list below reloads.
void pushEditThenLeave(Router &router, QWidget *page, const QString &location, std::any payload);

// The server's answer to a delete or another change: none when it went through, else the text
// to show.
using DeleteCall = std::function<QCoro::Task<std::optional<QString>>()>;

// Runs change with busy(true) while the server works; a refusal shows the server's text, calls
// busy(false), the page stays and the answer is false; a success shows doneText and closes the
// page, while on top, with true.
QCoro::Task<bool> changeAndLeave(QWidget *page, Router &router, DeleteCall change,
                                 std::function<void(bool)> busy, QString doneText);

// The question before a change, answered with its confirm button or "Abbrechen".
struct ChangeQuestion {
    QString title;
    QString text;
    QString confirmLabel;
    ButtonRole confirmRole = ButtonRole::Filled;
};
// Asks question, then runs change as changeAndLeave does.
QCoro::Task<> confirmChangeAndLeave(QWidget *page, Router &router, ChangeQuestion question, DeleteCall change,
                                    std::function<void(bool)> busy, QString doneText);

// Asks "Wirklich löschen?", then runs remove. busy(true) while the server works (the page
// disables its actions); a refusal shows the server's text, calls busy(false) and the page stays;
// a success shows doneText and closes the page, while on top, with true.
QCoro::Task<> confirmDeleteAndLeave(QWidget *page, Router &router, DeleteCall remove,
                                    std::function<void(bool)> busy, QString doneText);
