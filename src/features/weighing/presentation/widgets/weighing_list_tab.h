#pragma once
#include "core/widgets/filtered_card_list.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class FilterChip;
class QLabel;
class QPushButton;
class QToolButton;
class WeighingListCubit;

// The "Wiegungen" tab: the search, the status chips, the day selector (not for the yard list) and
// the weighing cards of the holder's query. A tap hands the record to onOpen.
class WeighingListTab : public FilteredCardList
{
    Q_OBJECT
public:
    WeighingListTab(std::shared_ptr<WeighingListCubit> cubit,
                    std::function<void(const WeighingRecordModel &)> onOpen, QWidget *parent = nullptr);

    // "Eingewogen – Hofliste", "Alle", "Abgeschlossen", "Abgerechnet".
    QList<FilterChip *> statusChips() const { return m_chips; }
    QWidget *daySelector() const { return m_dayRow; }
    QToolButton *previousDayButton() const { return m_previous; }
    QToolButton *nextDayButton() const { return m_next; }
    QPushButton *dayButton() const { return m_dayButton; }
    const QList<WeighingRecordModel> &shownRecords() const { return m_shown; }
    // The day the tab shows (when not on the yard list).
    QDate selectedDay() const;
    // As the date picker does when a date is chosen.
    void pickDay(QDate day);

private:
    void render();
    void showFiltered();
    void moveDay(int days);
    void openPicker();

    std::shared_ptr<WeighingListCubit> m_cubit;
    std::function<void(const WeighingRecordModel &)> m_onOpen;
    QList<WeighingRecordModel> m_shown;
    QList<FilterChip *> m_chips;
    QWidget *m_dayRow;
    QToolButton *m_previous;
    QToolButton *m_next;
    QPushButton *m_dayButton;
};
