/*
 * Shows a pricing card by itself, feeds it prices, a loading flag or an error, and reads the
 * outcome back from its child labels. Both tests repeat the same moves: change the card, call
 * settle(), then compare the visible texts. The first covers the sums, the toll row, the estimate
 * hint and the property that marks a zero price. The second takes one card through loading, empty
 * and failed, where comparing whole text lists would expose a leftover from the face before.
 */
#include "core/widgets/progress_spinner.h"
#include "features/tours/presentation/widgets/tour_pricing_card.h"
#include "support/wait.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The texts the card shows now, in layout order.
QStringList shownTexts(const TourPricingCard &card)
{
    QStringList texts;
    // isVisibleTo also rules out a label whose parent row is hidden, so a row that is hidden but
    // still alive does not count as shown.
    for (auto *label : card.findChildren<QLabel *>())
        if (label->isVisibleTo(&card) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Leaving hours out while fallback is true gives an estimate without any hours behind it, which
// has a tooltip of its own.
TourStepPricing stop(const QString &place, double price, double maut, bool fallback = false,
                     std::optional<double> hours = std::nullopt)
{
    TourStepPricing step;
    step.locationName = place;
    step.category = ContainerCategory::skip;
    step.price = price;
    step.maut = maut;
    step.isFallback = fallback;
    step.fallbackHours = hours;
    return step;
}

QLabel *labelWithText(const TourPricingCard &card, const QString &text)
{
    for (auto *label : card.findChildren<QLabel *>())
        if (label->isVisibleTo(&card) && label->text() == text)
            return label;
    return nullptr;
}

} // namespace

TEST(TourPricingCard, ShowsStopsTotalsAndEstimates)
{
    TourPricingCard card;
    card.show();
    TourPricing pricing;
    // Prices: 85 + 120 + 237.5 + 0 = 442.50; with the toll of 12.40 the total is 454.90. The last
    // two stops are estimates, hence the count of 2.
    pricing.steps = {stop(u"Musterstadt"_s, 85, 12.40), stop(u"Musterstadt"_s, 120, 0),
                     stop(u"Irgendwo"_s, 237.5, 0, true, 2.5), stop(u"Nirgendwo"_s, 0, 0, true)};
    card.setPricing(pricing, false);
    settle();

    const auto texts = shownTexts(card);
    for (const auto &expected :
         {u"Preisübersicht"_s, u"Zwischensumme"_s, u"442.50 €"_s, u"Maut"_s, u"12.40 €"_s, u"Gesamt"_s,
          u"454.90 €"_s, u"2 Stopp(s) mit Schätzpreis"_s, u"85.00 €"_s, u"Absetzmulde anstellen"_s})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();

    // The full list is compared, so the two stops with a listed price must carry no tooltip.
    QStringList tips;
    for (auto *label : card.findChildren<QLabel *>())
        if (!label->toolTip().isEmpty())
            tips.append(label->toolTip());
    EXPECT_EQ(tips, (QStringList{u"LKW-Stunden: 2.5 Std."_s, u"Standort nicht in Preisliste"_s}));

    // a price of 0 stands in the error colour, the others do not
    ASSERT_NE(labelWithText(card, u"0.00 €"_s), nullptr);
    EXPECT_TRUE(labelWithText(card, u"0.00 €"_s)->property("errorText").toBool());
    EXPECT_FALSE(labelWithText(card, u"85.00 €"_s)->property("errorText").toBool());

    // without tolls there is no toll row
    pricing.steps = {stop(u"Musterstadt"_s, 85, 0)};
    // The same card is filled again, so the toll row and estimate hint from the first call have to
    // disappear.
    card.setPricing(pricing, false);
    settle();
    EXPECT_FALSE(shownTexts(card).contains(u"Maut"_s));
    EXPECT_FALSE(shownTexts(card).contains(u"1 Stopp(s) mit Schätzpreis"_s));
}

TEST(TourPricingCard, LoadingEmptyAndFailedFaces)
{
    TourPricingCard card;
    card.show();
    const auto spinnerShown = [&] {
        for (auto *spinner : card.findChildren<ProgressSpinner *>())
            if (spinner->isVisibleTo(&card))
                return true;
        return false;
    };

    card.setPricing(std::nullopt, true);
    settle();
    EXPECT_TRUE(spinnerShown());
    EXPECT_EQ(shownTexts(card), (QStringList{u"Preisübersicht"_s}));

    // No pricing at all and a pricing without steps must end in the same face.
    for (const auto &pricing : {std::optional<TourPricing>(), std::optional<TourPricing>(TourPricing{})}) {
        card.setPricing(pricing, false);
        settle();
        EXPECT_FALSE(spinnerShown());
        EXPECT_EQ(shownTexts(card), (QStringList{u"Preisübersicht"_s, u"Keine Preisberechnung möglich"_s}));
    }

    card.setError(u"Preisliste nicht erreichbar"_s);
    settle();
    EXPECT_EQ(shownTexts(card), (QStringList{u"Preisübersicht"_s, u"Preisliste nicht erreichbar"_s}));
}
