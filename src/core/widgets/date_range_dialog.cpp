/*
 * Lets the user pick a start and an end day side by side and hands the pair to a callback on
 * confirmation. ask() hooks the callback to accepted, opens the dialog and returns without waiting
 * for an answer. The calendars themselves hold the chosen period, and range() reads it from them.
 * Their change handlers adjust each other, so a pick cannot leave the end before the start.
 */
#include "core/widgets/date_range_dialog.h"

#include "core/widgets/dialog_frame.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QCalendarWidget *germanCalendar(QDate selected, QDate first, QDate last)
{
    auto *calendar = new QCalendarWidget;
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    // Needs first <= last. With limits 1 to 31 March, 5 April becomes 31 March; a null date sorts
    // before valid ones and becomes first.
    calendar->setSelectedDate(qBound(first, selected, last));
    return calendar;
}

} // namespace

DateRangeDialog *DateRangeDialog::ask(QWidget *parent, Range current, QDate first, QDate last,
                                      std::function<void(Range)> onChosen)
{
    auto *dialog = new DateRangeDialog(parent, current, first, last);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The parent is the connection's context, so the callback is dropped if the parent is
    // destroyed first. The dialog still exists here, because deletion on close is deferred.
    connect(dialog, &QDialog::accepted, parent, [dialog, onChosen = std::move(onChosen)] {
        if (onChosen)
            onChosen(dialog->range());
    });
    dialog->open();
    return dialog;
}

DateRangeDialog::DateRangeDialog(QWidget *parent, Range current, QDate first, QDate last) : QDialog(parent)
{
    setAccessibleName(u"Zeitraum wählen"_s);
    setWindowModality(Qt::WindowModal);
    QVBoxLayout *column = dialogColumn(this, u"Zeitraum wählen"_s);

    m_start = germanCalendar(current.first, first, last);
    m_start->setAccessibleName(u"Von"_s);
    m_end = germanCalendar(current.second, first, last);
    m_end->setAccessibleName(u"Bis"_s);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    auto *from = new QLabel(u"Von"_s);
    from->setProperty("textStyle", "titleSmall");
    auto *to = new QLabel(u"Bis"_s);
    to->setProperty("textStyle", "titleSmall");
    grid->addWidget(from, 0, 0);
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(to, 0, 1);
    grid->addWidget(m_end, 1, 1);
    column->addLayout(grid);
    // With the end on 10 May, picking 15 May as the start moves the end to 15 May. That fires the
    // handler below, which finds equal dates and stops, so the two don't loop.
    connect(m_start, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_end->selectedDate() < m_start->selectedDate())
            m_end->setSelectedDate(m_start->selectedDate());
    });
    connect(m_end, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_end->selectedDate() < m_start->selectedDate())
            m_start->setSelectedDate(m_end->selectedDate());
    });

    const DialogButtons buttons = dialogButtons(u"Übernehmen"_s);
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    column->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

DateRangeDialog::Range DateRangeDialog::range() const
{
    return {m_start->selectedDate(), m_end->selectedDate()};
}
