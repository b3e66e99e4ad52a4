/*
 * Describes price records as cards; drawing is left to whoever takes the CardSpec. Each builder
 * fills a spec from one model and leaves out the optional parts that have no value. The two chip
 * helpers read the colours from the current AppTheme scheme at each call.
 */
#include "features/pricing/presentation/widgets/price_cards.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

const QString deleteIcon = u"delete"_s;

CardChip surfaceChip(const QString &text)
{
    const auto &scheme = AppTheme::scheme();
    return CardChip{text, scheme.surfaceContainer, scheme.onSurface};
}

CardChip primaryPill(const QString &text)
{
    const auto &scheme = AppTheme::scheme();
    return CardChip{text, scheme.primary, scheme.onPrimary};
}

} // namespace

QString priceChipText(const QString &label, double value)
{
    // A chip rounds to two decimals, unlike a form field, which falls back to the full number.
    return label + u": "_s + formatTwoDecimals(value) + u" €"_s;
}

CardSpec locationPriceCard(const LocationPriceModel &place)
{
    CardSpec card;
    card.avatarIcon = u"location_on"_s;
    card.avatarTint = AppTheme::scheme().primary;
    card.title = place.cityName;
    // Adding 0.0 turns a negative zero into a plain one: std::round(-0.3) is -0.0, which could
    // print as "-0". Halves round away from zero, so 12.4 shows 12 km and 12.5 shows 13 km.
    const QString km = QString::number(std::round(place.kmOneWay) + 0.0, 'f', 0) + u" km"_s;
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the postal code
    // would stay text.
    card.subtitles = {u"(%1) · %2"_s.arg(place.postalCode, km)};
    card.chips = {surfaceChip(priceChipText(u"Mulde"_s, place.muldeAnstellen)),
                  surfaceChip(priceChipText(u"Container"_s, place.containerAnstellen))};
    // a kombi price of 1.0 or less is a placeholder, not a price
    if (place.kombiAnstellen > 1.0)
        card.chips.append(surfaceChip(priceChipText(u"Kombi"_s, place.kombiAnstellen)));
    // The test is strict: 0 and negative amounts both leave the chip out.
    if (place.mautMuldeAnstellen > 0)
        card.chips.append(surfaceChip(priceChipText(u"Maut M."_s, place.mautMuldeAnstellen)));
    if (place.mautContainerAnstellen > 0)
        card.chips.append(surfaceChip(priceChipText(u"Maut C."_s, place.mautContainerAnstellen)));
    card.trailingIcon = deleteIcon;
    card.trailingAction = u"Löschen"_s;
    return card;
}

CardSpec truckConfigCard(const TruckConfigurationModel &truck)
{
    CardSpec card;
    card.avatarIcon = u"local_shipping"_s;
    card.avatarTint = AppTheme::scheme().primary;
    card.title = truck.name;
    QString line = u"Nutzlast: %1t · Gesamt: %2t"_s.arg(formatShortest(truck.payloadTons),
                                                        formatShortest(truck.totalWeightTons));
    // Appended to the same line, so the card has one subtitle with or without this part.
    if (truck.mautPerKm > 0)
        line += u" · Maut: "_s + truck.mautDisplay();
    card.subtitles = {line};
    card.chips = {primaryPill(truck.rateDisplay())};
    card.trailingIcon = deleteIcon;
    card.trailingAction = u"Löschen"_s;
    return card;
}

CardSpec bulkGoodsPriceCard(const BulkGoodsPriceModel &price)
{
    const auto &scheme = AppTheme::scheme();
    CardSpec card;
    // No avatar is set for this kind of card; those fields keep their CardSpec defaults.
    card.title = price.name;
    card.chips = {primaryPill(price.priceDisplay())};
    if (price.direction == BulkGoodsDirection::intake)
        card.chips.append(
            CardChip{displayName(price.direction), scheme.tertiaryContainer, scheme.onTertiaryContainer});
    else
        card.chips.append(
            CardChip{displayName(price.direction), scheme.secondaryContainer, scheme.onSecondaryContainer});
    // The order of the append calls is the order of the chips. The customer type has no condition,
    // while the three texts after it are tested, since an empty one would still add a chip.
    card.chips.append(surfaceChip(displayName(price.customerType)));
    if (!price.eakNumber.isEmpty())
        card.chips.append(surfaceChip(u"EAK "_s + price.eakNumber));
    if (!price.category.isEmpty())
        card.chips.append(surfaceChip(price.category));
    if (!price.cbmToTonRatio.isEmpty())
        card.chips.append(surfaceChip(price.cbmToTonRatio));
    card.trailingIcon = deleteIcon;
    card.trailingAction = u"Löschen"_s;
    return card;
}
