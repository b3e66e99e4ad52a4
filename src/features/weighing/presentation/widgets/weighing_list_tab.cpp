/*
 * Ties the controls of the weighings list to the query and state held by the cubit. A chip, an
 * arrow or the calendar copies the query, changes one field and hands it back through setQuery();
 * render() then redraws the controls from the query and the panel from the state, as it does on
 * each change the cubit reports. The search text never reaches the cubit: showFiltered() applies
 * it to the records already loaded. m_shown and the rows are filled together, so that a tapped row
 * number finds its record.
 */
#include "features/weighing/presentation/widgets/weighing_list_tab.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/calendar_popup.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/state_panel.h"
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"
#include "features/weighing/presentation/widgets/weighing_card.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// An empty status stands for no restriction, as the "Alle" chip has it.
struct Chip {
    QString label;
    std::optional<WeighingStatus> status;
};
// Made at its first use, not as the program loads (which also takes it apart as it ends).
const auto &chips()
{
    // The constructor makes the buttons in this order and render() pairs entry i with button i, so
    // the order here is also the order on screen.
    static const Chip made[] = {
        {u"Eingewogen – Hofliste"_s, WeighingStatus::weighedIn},
        {u"Alle"_s, std::nullopt},
        {u"Abgeschlossen"_s, WeighingStatus::completed},
        {u"Abgerechnet"_s, WeighingStatus::invoiced},
    };
    // Returned as a reference to the array, which keeps its length known to the range-for in the
    // constructor.
    return made;
}

const QDate kFirstPickable(2020, 1, 1);

} // namespace

WeighingListTab::WeighingListTab(std::shared_ptr<WeighingListCubit> cubit,
                                 std::function<void(const WeighingRecordModel &)> onOpen, QWidget *parent)
    : FilteredCardList({u"Wiegungen suchen..."_s, u"Wiegungen"_s, u"scale"_s, u"Keine Wiegungen vorhanden"_s,
                        true, 0, true},
                       parent),
      m_cubit(std::move(cubit)), m_onOpen(std::move(onOpen))
{
    for (const Chip &chip : chips()) {
        auto *button = new FilterChip(chip.label);
        button->setAccessibleName(chip.label);
        const auto status = chip.status;
        connect(button, &QPushButton::clicked, this, [this, status] {
            // Starts from the present query, so that the chosen day survives a change of status.
            WeighingListQuery query = m_cubit->query();
            query.status = status;
            launch(m_cubit->setQuery(query));
            // Sets the check marks from the query at once, so a click on the chip already chosen
            // leaves it checked.
            render();
        });
        m_chips.append(button);
    }
    addChipStrip(m_chips);

    m_dayRow = new QWidget;
    auto *dayLine = new QHBoxLayout(m_dayRow);
    dayLine->setContentsMargins(16, 0, 16, 8);
    dayLine->setSpacing(4);
    m_previous = makeIconButton(u"chevron_left"_s, u"Vorheriger Tag"_s, m_dayRow);
    m_next = makeIconButton(u"chevron_right"_s, u"Nächster Tag"_s, m_dayRow);
    m_dayButton = new QPushButton;
    m_dayButton->setProperty("variant", "text");
    m_dayButton->setIcon(Icons::icon(u"calendar_today"_s, AppTheme::scheme().primary, 20));
    dayLine->addStretch();
    dayLine->addWidget(m_previous);
    dayLine->addWidget(m_dayButton);
    dayLine->addWidget(m_next);
    dayLine->addStretch();
    addBelowTop(m_dayRow);
    connect(m_previous, &QToolButton::clicked, this, [this] { moveDay(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { moveDay(1); });
    connect(m_dayButton, &QPushButton::clicked, this, &WeighingListTab::openPicker);

    panel()->setOnRetry([this] { launch(m_cubit->loadRecords()); });

    connect(this, &FilteredCardList::tapped, this, [this](int row) {
        // A default-made std::function throws when called, so onOpen is tested as well as the row.
        if (row >= 0 && row < m_shown.size() && m_onOpen)
            m_onOpen(m_shown.at(row));
    });
    connect(this, &FilteredCardList::queryChanged, this, &WeighingListTab::showFiltered);
    connect(m_cubit.get(), &CubitBase::changed, this, &WeighingListTab::render);
    // Shows the state the cubit is already in; the constructor itself starts no load.
    render();
}

QDate WeighingListTab::selectedDay() const
{
    return m_cubit->query().day;
}

void WeighingListTab::moveDay(int days)
{
    // by calendar days: a day of a clock change is 23 or 25 hours long
    pickDay(m_cubit->query().day.addDays(days));
}

void WeighingListTab::pickDay(QDate day)
{
    // An invalid date leaves the query as it is. Adding days to an invalid date stays invalid, so
    // the arrows end here too.
    if (!day.isValid())
        return;
    WeighingListQuery query = m_cubit->query();
    query.day = day;
    launch(m_cubit->setQuery(query));
    render();
}

void WeighingListTab::openPicker()
{
    // Counted from today at each opening, so the limit moves on while the program keeps running.
    const QDate last = QDate::currentDate().addDays(365);
    openCalendarPopup(m_dayButton, m_cubit->query().day, kFirstPickable, last,
                      [this](QDate day) { pickDay(day); });
}

void WeighingListTab::render()
{
    const WeighingListQuery &query = m_cubit->query();
    // setChecked() does not emit clicked, so marking the chips cannot start another query. Two
    // empty optionals compare equal, which checks "Alle" when the query has no status.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(chips()[i].status == query.status);
    m_dayRow->setVisible(!query.isYardList());
    m_dayButton->setText(query.day.toString(u"dd.MM.yyyy"_s));
    m_dayButton->setAccessibleName(u"Tag wählen: "_s + m_dayButton->text());

    const auto &state = m_cubit->state();
    if (std::holds_alternative<WeighingListLoading>(state))
        panel()->showLoading();
    else if (const auto *error = std::get_if<WeighingListError>(&state))
        panel()->showError(error->message);
    else if (std::holds_alternative<WeighingListLoaded>(state)) {
        panel()->showContent();
        showFiltered();
    } else {
        listView()->cardModel()->setRows({}); // nothing asked yet
        panel()->showContent();
    }
}

void WeighingListTab::showFiltered()
{
    const auto *loaded = std::get_if<WeighingListLoaded>(&m_cubit->state());
    // A search typed while loading or after an error changes nothing yet; render() comes back here
    // once records are loaded and uses the text of that moment.
    if (!loaded)
        return;
    // query() is the search text of the base class, not the cubit's query. The rows below must
    // keep the order of m_shown, because a tap is resolved by position.
    m_shown = searchWeighings(loaded->records, query());
    QList<CardListModel::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto &record : std::as_const(m_shown))
        rows.append({record.id, weighingCard(record)});
    showRows(std::move(rows));
}
