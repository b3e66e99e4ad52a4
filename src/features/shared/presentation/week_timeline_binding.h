#pragma once
// Ties a timeline state holder to a WeekTimelineView: the view shows its states, the arrows
// step it a week, "Erneut versuchen" loads the current four weeks, and the holder is closed when
// the view goes. The holder's states: Loading, Loaded (window and rows()), Error (message).
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "features/shared/presentation/week_timeline_view.h"

#include <memory>
#include <variant>

template <class Loading, class Loaded, class Error, class Cubit>
WeekTimelineView *bindWeekTimeline(WeekTimelineView *view, std::shared_ptr<Cubit> cubit)
{
    Cubit *holder = cubit.get();
    const auto render = [view, holder] {
        const auto &state = holder->state();
        if (std::holds_alternative<Loading>(state))
            view->showLoading();
        else if (const auto *error = std::get_if<Error>(&state))
            view->showError(error->message);
        else if (const auto *loaded = std::get_if<Loaded>(&state))
            view->showGrid(loaded->window, loaded->rows());
        else
            view->showNothing();
    };
    QObject::connect(view, &WeekTimelineView::previousWeek, view, [cubit] { launch(cubit->previousWeek()); });
    QObject::connect(view, &WeekTimelineView::nextWeek, view, [cubit] { launch(cubit->nextWeek()); });
    // a retry starts from this week again, whatever week the arrows had reached
    QObject::connect(view, &WeekTimelineView::retry, view,
                     [cubit] { launch(cubit->loadTimeline(TimelineWindow::current())); });
    QObject::connect(holder, &CubitBase::changed, view, render);
    QObject::connect(view, &QObject::destroyed, holder, [cubit] { cubit->close(); });
    render();
    launch(cubit->loadTimeline(TimelineWindow::current()));
    return view;
}
