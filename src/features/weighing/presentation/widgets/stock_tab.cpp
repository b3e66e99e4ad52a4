/*
 * Shows the inventory held by the cubit as two card lists behind a switch. Changes of the cubit
 * lead to render(), which picks the loading, error, empty or content face of the panel and refills
 * both lists. showView() then chooses the page inside the content; the switch calls it directly,
 * so changing the view needs no reload. The helpers above the class turn items and movements into
 * cards.
 */
#include "features/weighing/presentation/widgets/stock_tab.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/state_panel.h"
#include "features/weighing/presentation/cubits/inventory_cubit.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kIn = StatusPairs::green().dark;
const QColor kOut = StatusPairs::red().dark;

// Down and green for what the yard holds or gains, up and red for what leaves it.
void signLook(CardSpec &card, double amount)
{
    const bool gain = amount >= 0;
    card.avatarIcon = gain ? u"arrow_downward"_s : u"arrow_upward"_s;
    card.avatarTint = gain ? kIn : kOut;
    card.avatarFill = Qt::transparent; // the arrow alone, on no circle
    card.trailingColor = card.avatarTint;
}

CardSpec stockCard(const InventoryItem &item)
{
    CardSpec card;
    signLook(card, item.quantity);
    card.title = item.materialName;
    card.trailingText = stockAmountText(item.quantity, item.unit);
    return card;
}

CardSpec movementCard(const InventoryTransactionModel &movement)
{
    const double amount = movementAmount(movement);
    CardSpec card;
    signLook(card, amount);
    card.title = movement.materialName;
    card.subtitles = {displayName(movement.transactionType), movementTimeText(movement)};
    card.subtitleStyles = {CardLineStyle::Body, CardLineStyle::Small};
    // Missing and empty notes add no line. Text and style are appended in pairs because the two
    // lists belong together by position.
    if (movement.notes && !movement.notes->isEmpty()) {
        card.subtitles.append(*movement.notes);
        card.subtitleStyles.append(CardLineStyle::SmallItalic);
    }
    // A negative number brings its own minus, so just the plus has to be added: 2.5 becomes
    // "+2.500 t" and -1.25 becomes "-1.250 t".
    card.trailingText = (amount >= 0 ? u"+"_s : QString()) + stockAmountText(amount, movement.quantityUnit);
    return card;
}

} // namespace

QString stockAmountText(double amount, const QString &unit)
{
    // QString::number() ignores the system's locale, which keeps the decimal point on a German
    // desktop too: 12.5 with unit t gives "12.500 t".
    return QString::number(amount, 'f', 3) + u' ' + unit;
}

double movementAmount(const InventoryTransactionModel &movement)
{
    // The fallback depends on whether a quantity is present, not on its value: a quantity of 0 is
    // shown as 0 and not replaced by the tonnes.
    return movement.quantity.value_or(movement.quantityTons);
}

QString movementTimeText(const InventoryTransactionModel &movement)
{
    // In a zone two hours ahead of UTC, a movement created at 14:05 UTC reads 16:05. In the
    // pattern, MM is the month and mm the minutes.
    return movement.created.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s);
}

StockTab::StockTab(std::shared_ptr<InventoryCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *switchRow = new QWidget;
    auto *switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(16, 16, 16, 8);
    m_switch = new SegmentedButton;
    // The order of the segments must follow the View enum, since view() compares the selected
    // index with it.
    m_switch->addSegment(u"inventory"_s, u"Bestände"_s);
    m_switch->addSegment(u"swap_vert"_s, u"Transaktionen"_s);
    switchLine->addWidget(m_switch);
    switchLine->addStretch();
    column->addWidget(switchRow);

    m_faces = new QStackedWidget;
    m_stock = new CardListView;
    m_stock->setAccessibleName(u"Bestände"_s);
    m_movements = new CardListView;
    m_movements->setAccessibleName(u"Transaktionen"_s);
    // The page order carries meaning: 0 and 1 equal the View values Stock and Movements, and 2 is
    // the empty panel. showView() relies on these numbers.
    m_faces->addWidget(new NarrowBody(m_stock));
    m_faces->addWidget(new NarrowBody(m_movements));
    m_empty = new EmptyPanel(u"warehouse"_s, u"Kein Lagerbestand vorhanden"_s);
    m_faces->addWidget(m_empty);
    column->addWidget(m_faces, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new StatePanel(content);
    m_panel->setOnRetry([this] { launch(m_cubit->loadInventory()); });
    layout->addWidget(m_panel);

    connect(m_switch, &SegmentedButton::selectedChanged, this, &StockTab::showView);
    connect(m_cubit.get(), &CubitBase::changed, this, &StockTab::render);
    // Shows the state the cubit already has; without this call the tab would wait for the next
    // change. It comes last because render() uses the widgets created above.
    render();
}

StockTab::View StockTab::view() const
{
    // A selection other than the movements segment reads as the stock view, so the result is a
    // valid page index.
    return m_switch->selected() == Movements ? Movements : Stock;
}

void StockTab::render()
{
    const auto &state = m_cubit->state();
    // Loading and error return early and leave the lists and the switch untouched, so the chosen
    // view is still there when content comes back.
    if (std::holds_alternative<InventoryLoading>(state)) {
        m_panel->showLoading();
        return;
    }
    if (const auto *error = std::get_if<InventoryError>(&state)) {
        m_panel->showError(error->message);
        return;
    }
    const auto *loaded = std::get_if<InventoryLoaded>(&state);
    if (!loaded) {
        m_panel->showEmpty(QString(), QString()); // not asked yet
        return;
    }
    QList<CardListModel::Row> stock;
    // Name and unit together identify a row, because one material can be stocked in two units:
    // "Kies|t" and "Kies|m³" are separate rows.
    for (const auto &item : loaded->items)
        stock.append({QString(item.materialName + u'|' + item.unit), stockCard(item)});
    m_stock->cardModel()->setRows(std::move(stock));
    QList<CardListModel::Row> movements;
    // Filled even while the stock view is open, so that showView() only has to turn the page.
    for (const auto &movement : loaded->transactions)
        movements.append({movement.id, movementCard(movement)});
    m_movements->cardModel()->setRows(std::move(movements));
    m_panel->showContent();
    showView();
}

void StockTab::showView()
{
    const auto *loaded = std::get_if<InventoryLoaded>(&m_cubit->state());
    // The switch can be used before data has arrived. Its selection is kept and applied when
    // render() ends with this method.
    if (!loaded)
        return;
    // Emptiness is judged for the chosen view alone: with stock but no movements, the stock list
    // is shown under one segment and the empty panel under the other.
    const bool empty = view() == Stock ? loaded->items.isEmpty() : loaded->transactions.isEmpty();
    m_faces->setCurrentIndex(empty ? 2 : view());
}

bool StockTab::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}
