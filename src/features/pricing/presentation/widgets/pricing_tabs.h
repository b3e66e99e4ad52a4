#pragma once
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QList>
#include <QWidget>
#include <optional>

class FilterChip;
class PriceCardList;
class QLabel;
class QStackedWidget;
class SearchField;

// A card list with its centred empty text in its place when there are no rows.
class PriceCardPane : public QWidget
{
    Q_OBJECT
public:
    explicit PriceCardPane(const QString &emptyText, QWidget *parent = nullptr);

    PriceCardList *list() const { return m_list; }
    bool showsEmpty() const;
    void showEmptyText(bool empty);

private:
    QStackedWidget *m_faces;
    PriceCardList *m_list;
};

// The bulk-material tab: direction and customer-type chips (each group one value or none),
// the count line and the cards of the prices the chips keep.
class BulkGoodsTab : public QWidget
{
    Q_OBJECT
public:
    explicit BulkGoodsTab(QWidget *parent = nullptr);

    void setPrices(QList<BulkGoodsPriceModel> prices);
    // Both groups back to none, as a tab shown anew starts.
    void resetFilters();
    // The prices of that direction (when given), then of that customer type, in list order.
    static QList<BulkGoodsPriceModel> filtered(const QList<BulkGoodsPriceModel> &prices,
                                               std::optional<BulkGoodsDirection> direction,
                                               std::optional<BulkGoodsCustomerType> customerType);

    const QList<BulkGoodsPriceModel> &shown() const { return m_shown; }
    std::optional<BulkGoodsDirection> directionFilter() const { return m_direction; }
    std::optional<BulkGoodsCustomerType> customerTypeFilter() const { return m_customerType; }
    FilterChip *chip(const QString &text) const;
    QLabel *countLabel() const { return m_count; }
    PriceCardPane *pane() const { return m_pane; }

Q_SIGNALS:
    void editRequested(const BulkGoodsPriceModel &price);
    void deleteRequested(const BulkGoodsPriceModel &price);

private:
    void refresh();
    void syncChips();

    QList<BulkGoodsPriceModel> m_prices;
    QList<BulkGoodsPriceModel> m_shown;
    std::optional<BulkGoodsDirection> m_direction;
    std::optional<BulkGoodsCustomerType> m_customerType;
    QList<FilterChip *> m_chips; // Annahme, Verkauf, Gewerbe, Privat
    QLabel *m_count;
    PriceCardPane *m_pane;
};

// The place tab: the search field, the count line and the cards of the places the search keeps.
class LocationPricesTab : public QWidget
{
    Q_OBJECT
public:
    explicit LocationPricesTab(QWidget *parent = nullptr);

    void setPlaces(QList<LocationPriceModel> places);
    const QList<LocationPriceModel> &shown() const { return m_shown; }
    SearchField *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    PriceCardPane *pane() const { return m_pane; }

Q_SIGNALS:
    void queryChanged(const QString &query);
    void editRequested(const LocationPriceModel &place);
    void deleteRequested(const LocationPriceModel &place);

private:
    QList<LocationPriceModel> m_shown;
    SearchField *m_search;
    QLabel *m_count;
    PriceCardPane *m_pane;
};

// The truck tab: the cards of every truck configuration.
class TruckConfigsTab : public QWidget
{
    Q_OBJECT
public:
    explicit TruckConfigsTab(QWidget *parent = nullptr);

    void setTrucks(QList<TruckConfigurationModel> trucks);
    const QList<TruckConfigurationModel> &shown() const { return m_shown; }
    PriceCardPane *pane() const { return m_pane; }

Q_SIGNALS:
    void editRequested(const TruckConfigurationModel &truck);
    void deleteRequested(const TruckConfigurationModel &truck);

private:
    QList<TruckConfigurationModel> m_shown;
    PriceCardPane *m_pane;
};
