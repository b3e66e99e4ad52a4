#pragma once
#include <QDate>
#include <QDialog>
#include <functional>
#include <utility>

class QCalendarWidget;
class QPushButton;

// A period picked in two German calendars ("Von", "Bis") within first..last. Opens with open(),
// never a blocking exec(); it deletes itself when it closes. An end picked before the start moves
// the start to it, and a start after the end moves the end.
class DateRangeDialog : public QDialog
{
    Q_OBJECT
public:
    using Range = std::pair<QDate, QDate>;

    // Opens the dialog; onChosen runs once with the range when "Übernehmen" is pressed, and never
    // for "Abbrechen", a click outside or a parent that went.
    static DateRangeDialog *ask(QWidget *parent, Range current, QDate first, QDate last,
                                std::function<void(Range)> onChosen);

    QCalendarWidget *startCalendar() const { return m_start; }
    QCalendarWidget *endCalendar() const { return m_end; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    Range range() const;

private:
    DateRangeDialog(QWidget *parent, Range current, QDate first, QDate last);

    QCalendarWidget *m_start;
    QCalendarWidget *m_end;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
