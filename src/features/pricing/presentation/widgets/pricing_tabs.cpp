/*
 * Shows price records as cards in three tabs and turns row clicks into signals that carry the
 * record. Each tab keeps m_shown in step with the rows of its card list, so a row number from the
 * list serves as an index into it. BulkGoodsTab filters by itself from the full list in m_prices;
 * LocationPricesTab sends its search text out and waits for setPlaces; TruckConfigsTab shows what
 * it is given. Rows and m_shown must be replaced together, as the setters and refresh do.
 */
#include "features/pricing/presentation/widgets/pricing_tabs.h"

#include "core/widgets/card_list_model.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "features/pricing/presentation/widgets/price_card_list.h"
#include "features/pricing/presentation/widgets/price_cards.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QLabel *makeCountLabel()
{
    auto *label = new QLabel;
    label->setProperty("muted", true);
    label->setContentsMargins(16, 0, 16, 4);
    return label;
}

// Builds one row per model in the order of the list, which is what lets a tab use a row number as
// an index into the list it passed. The whole row set is replaced on each call, and the pane
// changes to its empty text when there are no models.
template <class Model, class Build>
void fillCards(PriceCardPane *pane, const QList<Model> &models, Build build)
{
    QList<CardListModel::Row> rows;
    rows.reserve(models.size());
    for (const auto &model : models)
        rows.append({model.id, build(model)});
    pane->list()->cardModel()->setRows(std::move(rows));
    pane->showEmptyText(models.isEmpty());
}

} // namespace

// The list is page 0 of the stack and the empty text page 1; showsEmpty and showEmptyText rely on
// this order of the addWidget calls. A new pane starts on the empty text, as its list has no rows
// yet.
PriceCardPane::PriceCardPane(const QString &emptyText, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    layout->addWidget(m_faces);
    m_list = new PriceCardList;
    m_faces->addWidget(new NarrowBody(m_list));
    auto *empty = new QLabel(emptyText);
    empty->setAlignment(Qt::AlignCenter);
    empty->setAccessibleName(emptyText);
    m_faces->addWidget(empty);
    m_faces->setCurrentIndex(1);
}

bool PriceCardPane::showsEmpty() const
{
    return m_faces->currentIndex() == 1;
}

void PriceCardPane::showEmptyText(bool empty)
{
    m_faces->setCurrentIndex(empty ? 1 : 0);
}

// The chips, the count label and the pane must all exist before the closing refresh(), which
// writes to each of them.
BulkGoodsTab::BulkGoodsTab(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *chips = new ChipRow;
    chips->setContentsMargins(16, 16, 16, 0);
    // This order fixes the positions in m_chips: 0 and 1 are directions, 2 and 3 customer types.
    // The gap before index 2, the connections below and syncChips all depend on it.
    const QStringList texts{displayName(BulkGoodsDirection::intake), displayName(BulkGoodsDirection::sale),
                            displayName(BulkGoodsCustomerType::business),
                            displayName(BulkGoodsCustomerType::private_)};
    for (int i = 0; i < texts.size(); ++i) {
        auto *chip = new FilterChip(texts.at(i));
        // chip() searches by this name, so it has to equal the text on the chip.
        chip->setAccessibleName(texts.at(i));
        m_chips.append(chip);
        if (i == 2) {
            // the gap between the two groups
            auto *gap = new QWidget;
            gap->setFixedSize(8, 1);
            chips->addChip(gap);
        }
        chips->addChip(chip);
    }
    layout->addWidget(chips);
    // A chip sets its group's filter; clicking the selected one again clears it.
    const auto pickDirection = [this](BulkGoodsDirection value) {
        // An empty optional equals no value, so a first click selects. With intake set, a click on
        // sale switches to sale, and another click on sale clears the filter.
        m_direction = m_direction == value ? std::nullopt : std::optional(value);
        refresh();
    };
    const auto pickCustomer = [this](BulkGoodsCustomerType value) {
        m_customerType = m_customerType == value ? std::nullopt : std::optional(value);
        refresh();
    };
    connect(m_chips[0], &QPushButton::clicked, this,
            [pickDirection] { pickDirection(BulkGoodsDirection::intake); });
    connect(m_chips[1], &QPushButton::clicked, this,
            [pickDirection] { pickDirection(BulkGoodsDirection::sale); });
    connect(m_chips[2], &QPushButton::clicked, this,
            [pickCustomer] { pickCustomer(BulkGoodsCustomerType::business); });
    connect(m_chips[3], &QPushButton::clicked, this,
            [pickCustomer] { pickCustomer(BulkGoodsCustomerType::private_); });

    m_count = makeCountLabel();
    layout->addWidget(m_count);
    m_pane = new PriceCardPane(u"Keine Schüttgutpreise vorhanden"_s);
    layout->addWidget(m_pane, 1);

    // The range check drops a row number that does not fit m_shown. The signal passes a reference
    // into that list, so a receiver that needs the price after calling setPrices must take a copy
    // first.
    connect(m_pane->list(), &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT editRequested(m_shown.at(row));
    });
    // Only a request: the card stays until new prices or a filter leave it out.
    connect(m_pane->list(), &PriceCardList::deleteRequested, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT deleteRequested(m_shown.at(row));
    });
    refresh();
}

// Returns nullptr when no chip carries the text, so the caller has to check.
FilterChip *BulkGoodsTab::chip(const QString &text) const
{
    for (auto *candidate : m_chips)
        if (candidate->accessibleName() == text)
            return candidate;
    return nullptr;
}

// A filter that is none accepts every price, and two set filters must both match: sale with
// business keeps only the sales for business customers.
QList<BulkGoodsPriceModel> BulkGoodsTab::filtered(const QList<BulkGoodsPriceModel> &prices,
                                                  std::optional<BulkGoodsDirection> direction,
                                                  std::optional<BulkGoodsCustomerType> customerType)
{
    QList<BulkGoodsPriceModel> kept;
    for (const auto &price : prices)
        if ((!direction || price.direction == *direction) &&
            (!customerType || price.customerType == *customerType))
            kept.append(price);
    return kept;
}

// The filters survive new prices: with sale chosen, only the sales of the new list appear.
void BulkGoodsTab::setPrices(QList<BulkGoodsPriceModel> prices)
{
    m_prices = std::move(prices);
    refresh();
}

void BulkGoodsTab::resetFilters()
{
    // m_prices stays as it is, so the full list returns without a new load.
    m_direction.reset();
    m_customerType.reset();
    refresh();
}

// Derives all four checked states from the two filters, so a chip's own state is not the source of
// truth. The array runs parallel to m_chips. A group whose filter is none ends with both chips
// unchecked.
void BulkGoodsTab::syncChips()
{
    const bool checked[] = {
        m_direction == BulkGoodsDirection::intake, m_direction == BulkGoodsDirection::sale,
        m_customerType == BulkGoodsCustomerType::business, m_customerType == BulkGoodsCustomerType::private_};
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(checked[i]);
}

// New prices, chip clicks and resets all end here. m_shown is computed first, because the count
// and the cards are both taken from it.
void BulkGoodsTab::refresh()
{
    syncChips();
    m_shown = filtered(m_prices, m_direction, m_customerType);
    // Counts the kept prices: 3 kept out of 10 read "3 Materialien".
    m_count->setText(u"%1 Materialien"_s.arg(m_shown.size()));
    // The empty text also appears when there are prices but the filters keep none.
    fillCards(m_pane, m_shown, bulkGoodsPriceCard);
}

LocationPricesTab::LocationPricesTab(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 0);
    m_search = new SearchField(u"Standort suchen..."_s);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);
    m_count = makeCountLabel();
    layout->addWidget(m_count);
    m_pane = new PriceCardPane(u"Keine Standortpreise vorhanden"_s);
    layout->addWidget(m_pane, 1);

    // The search text is not applied here; the cards change once setPlaces is called with the
    // result.
    connect(m_search, &SearchField::queryChanged, this, &LocationPricesTab::queryChanged);
    connect(m_pane->list(), &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT editRequested(m_shown.at(row));
    });
    connect(m_pane->list(), &PriceCardList::deleteRequested, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT deleteRequested(m_shown.at(row));
    });
    // Takes the normal path with no places, so the count line reads "0 Standorte" from the start.
    setPlaces({});
}

// Takes the places as already searched and ordered; nothing is filtered or sorted here.
void LocationPricesTab::setPlaces(QList<LocationPriceModel> places)
{
    m_shown = std::move(places);
    m_count->setText(u"%1 Standorte"_s.arg(m_shown.size()));
    fillCards(m_pane, m_shown, locationPriceCard);
}

// With no count line to fill, no first setTrucks call is needed: a new pane already shows its
// empty text.
TruckConfigsTab::TruckConfigsTab(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_pane = new PriceCardPane(u"Keine LKW-Konfigurationen vorhanden"_s);
    layout->addWidget(m_pane, 1);
    connect(m_pane->list(), &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT editRequested(m_shown.at(row));
    });
    connect(m_pane->list(), &PriceCardList::deleteRequested, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            Q_EMIT deleteRequested(m_shown.at(row));
    });
}

void TruckConfigsTab::setTrucks(QList<TruckConfigurationModel> trucks)
{
    // Set before the cards are filled, so that the row numbers of the new cards index the new
    // list.
    m_shown = std::move(trucks);
    fillCards(m_pane, m_shown, truckConfigCard);
}
