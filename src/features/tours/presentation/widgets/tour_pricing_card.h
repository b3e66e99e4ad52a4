#pragma once
#include "features/tours/domain/tour_pricing.h"

#include <QFrame>
#include <QString>
#include <optional>

class QVBoxLayout;

// The price overview of a tour under its stops: a card titled "Preisübersicht" with one of four
// faces: loading, the priced stops with their totals, "Keine Preisberechnung möglich" when there
// is nothing to price, or the text of a failed price lookup.
class TourPricingCard : public QFrame
{
    Q_OBJECT
public:
    explicit TourPricingCard(QWidget *parent = nullptr);

    void setPricing(const std::optional<TourPricing> &pricing, bool isLoading);
    void setError(const QString &message);

private:
    void clearBody();

    QVBoxLayout *m_body;
};
