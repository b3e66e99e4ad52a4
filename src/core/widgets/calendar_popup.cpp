/*
 * Sets up a QCalendarWidget as a self-deleting popup, routes both of its pick signals through one
 * range check and places it at the anchor.
 */
#include "core/widgets/calendar_popup.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QScreen>
#include <QWidget>

QCalendarWidget *openCalendarPopup(QWidget *anchor, QDate selected, QDate first, QDate last,
                                   std::function<void(QDate)> onPick)
{
    auto *calendar = new QCalendarWidget;
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    // Without a valid selection the calendar starts at today, moved to the nearer end if today
    // lies outside the range. qBound() needs first not to be after last.
    calendar->setSelectedDate(selected.isValid() ? qBound(first, selected, last)
                                                 : qBound(first, QDate::currentDate(), last));
    const auto choose = [calendar, first, last, onPick = std::move(onPick)](const QDate &date) {
        if (!date.isValid() || date < first || date > last)
            return;
        // Deletion on close is deferred, so onPick, which lives in this connection, can still be
        // called afterwards.
        calendar->close();
        onPick(date);
    };
    // With anchor as context, neither signal reaches onPick once the anchor is gone.
    QObject::connect(calendar, &QCalendarWidget::activated, anchor, choose);
    QObject::connect(calendar, &QCalendarWidget::clicked, anchor, choose);
    calendar->adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const auto *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner qMax() keeps the bounds in order when the calendar is wider than the screen;
        // it then starts at the left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - calendar->width())));
        if (at.y() + calendar->height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - calendar->height());
    }
    calendar->move(at);
    calendar->show();
    calendar->setFocus();
    return calendar;
}
