#pragma once
#include <QDate>
#include <functional>

class QCalendarWidget;
class QWidget;

// A German month calendar that pops up under anchor (above it where the screen ends), Monday
// first, within first..last. A click or Return on a date in the range calls onPick and closes the
// popup; a date outside the range (the calendar's typed-date editor can produce one) picks nothing
// and leaves it open. Closing it otherwise picks nothing. The popup deletes itself on close.
QCalendarWidget *openCalendarPopup(QWidget *anchor, QDate selected, QDate first, QDate last,
                                   std::function<void(QDate)> onPick);
