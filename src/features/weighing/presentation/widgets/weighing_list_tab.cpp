#include "features/weighing/presentation/widgets/weighing_list_tab.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/calendar_popup.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"
#include "features/weighing/presentation/widgets/weighing_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

struct Chip {
    QString label;
    std::optional<WeighingStatus> status;
};
const Chip kChips[] = {
    {u"Eingewogen – Hofliste"_s, WeighingStatus::weighedIn},
    {u"Alle"_s, std::nullopt},
    {u"Abgeschlossen"_s, WeighingStatus::completed},
    {u"Abgerechnet"_s, WeighingStatus::invoiced},
};

const QDate kFirstPickable(2020, 1, 1);

} // namespace

WeighingListTab::WeighingListTab(std::shared_ptr<WeighingListCubit> cubit,
                                 std::function<void(const WeighingRecordModel &)> onOpen, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new SearchField(u"Wiegungen suchen..."_s);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);

    // One line of chips that scrolls sideways when the window is narrow.
    auto *chipStrip = new QWidget;
    auto *chipLine = new QHBoxLayout(chipStrip);
    chipLine->setContentsMargins(16, 0, 16, 0);
    chipLine->setSpacing(8);
    for (const Chip &chip : kChips) {
        auto *button = new FilterChip(chip.label);
        button->setAccessibleName(chip.label);
        const auto status = chip.status;
        connect(button, &QPushButton::clicked, this, [this, status] {
            WeighingListQuery query = m_cubit->query();
            query.status = status;
            launch(m_cubit->setQuery(query));
            render();
        });
        chipLine->addWidget(button);
        m_chips.append(button);
    }
    chipLine->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chipStrip);
    chipScroll->setFixedHeight(FilterChip(u"Alle"_s).sizeHint().height() + 24);
    layout->addWidget(chipScroll);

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
    layout->addWidget(m_dayRow);
    connect(m_previous, &QToolButton::clicked, this, [this] { moveDay(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { moveDay(1); });
    connect(m_dayButton, &QPushButton::clicked, this, &WeighingListTab::openPicker);

    m_faces = new QStackedWidget;
    m_list = new CardListView;
    m_list->setAccessibleName(u"Wiegungen"_s);
    m_faces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(u"scale"_s, u"Keine Wiegungen vorhanden"_s);
    m_faces->addWidget(m_empty);
    m_panel = new StatePanel(m_faces);
    m_panel->setOnRetry([this] { launch(m_cubit->loadRecords()); });
    layout->addWidget(m_panel, 1);

    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size() && m_onOpen)
            m_onOpen(m_shown.at(row));
    });
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
    connect(m_cubit.get(), &CubitBase::changed, this, &WeighingListTab::render);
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
    if (!day.isValid())
        return;
    WeighingListQuery query = m_cubit->query();
    query.day = day;
    launch(m_cubit->setQuery(query));
    render();
}

void WeighingListTab::openPicker()
{
    const QDate last = QDate::currentDate().addDays(365);
    openCalendarPopup(m_dayButton, m_cubit->query().day, kFirstPickable, last,
                      [this](QDate day) { pickDay(day); });
}

void WeighingListTab::render()
{
    const WeighingListQuery &query = m_cubit->query();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(kChips[i].status == query.status);
    m_dayRow->setVisible(!query.isYardList());
    m_dayButton->setText(query.day.toString(u"dd.MM.yyyy"_s));
    m_dayButton->setAccessibleName(u"Tag wählen: "_s + m_dayButton->text());

    const auto &state = m_cubit->state();
    if (std::holds_alternative<WeighingListLoading>(state))
        m_panel->showLoading();
    else if (const auto *error = std::get_if<WeighingListError>(&state))
        m_panel->showError(error->message);
    else if (std::holds_alternative<WeighingListLoaded>(state)) {
        m_panel->showContent();
        showFiltered();
    } else {
        m_list->cardModel()->setRows({}); // nothing asked yet
        m_panel->showContent();
    }
}

void WeighingListTab::showFiltered()
{
    const auto *loaded = std::get_if<WeighingListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = searchWeighings(loaded->records, m_query);
    QList<CardListModel::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto &record : std::as_const(m_shown))
        rows.append({record.id, weighingCard(record)});
    m_list->cardModel()->setRows(std::move(rows));
    m_faces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_faces->widget(0));
}

bool WeighingListTab::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}
