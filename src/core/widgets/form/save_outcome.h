#pragma once
// What a record form page shows of its save, the same on every form.
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/notices.h"

#include <QString>
#include <QWidget>
#include <variant>

// While the save runs the form is disabled and the button busy; a success shows savedText and
// closes the page with true (unless another page lies on top); a failure shows its message, readable
// (pb::errorText), in the default notice look, and keeps every entry. Returns whether the save is
// running.
template <class Success, class Error, class State>
bool showSaveOutcome(QWidget *page, Router &router, QWidget *form, BusyButton *save, const State &state,
                     bool saving, const QString &savedText)
{
    form->setEnabled(!saving);
    save->setBusy(saving);
    if (std::holds_alternative<Success>(state)) {
        Notices::show(page, savedText);
        if (router.isShown(page))
            router.pop(true);
    } else if (const auto *error = std::get_if<Error>(&state)) {
        Notices::show(page, pb::errorText(error->message));
    }
    return saving;
}

// The same for a state family whose Loading state stands for the running save.
template <class Loading, class Success, class Error, class State>
bool showSaveOutcome(QWidget *page, Router &router, QWidget *form, BusyButton *save, const State &state,
                     const QString &savedText)
{
    return showSaveOutcome<Success, Error>(page, router, form, save, state,
                                           std::holds_alternative<Loading>(state), savedText);
}
