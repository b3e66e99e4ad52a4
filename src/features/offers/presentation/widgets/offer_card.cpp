/*
 * Turns one offer record into what a list card shows and where a tap on it goes. offerCard fills a
 * CardSpec from the small functions above it, so title, amount and status tint can also be had
 * singly. All of them only read the offer; the colours come from the current AppTheme scheme and
 * the fixed StatusTints.
 */
#include "features/offers/presentation/widgets/offer_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "features/offers/presentation/widgets/offer_detail_parts.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

QColor offerStatusColor(OfferStatus status)
{
    const auto &scheme = AppTheme::scheme();
    switch (status) {
    case OfferStatus::open:
        return StatusTints::info;
    case OfferStatus::accepted:
        return StatusTints::success;
    case OfferStatus::rejected:
        return StatusTints::error;
    case OfferStatus::invoiced:
        return StatusTints::warning;
    case OfferStatus::paid:
        return StatusTints::successStrong;
    case OfferStatus::draft:
        break;
    }
    // Reached by draft, which breaks out of the switch, and by a value outside the enumerators.
    return scheme.surfaceContainerHighest;
}

QString offerCardTitle(const OfferModel &offer)
{
    if (offer.title)
        return *offer.title;
    const QString client = offer.expandedClient ? offer.expandedClient->displayName() : u"Unbekannt"_s;
    return displayName(offer.documentType) + u" - "_s + client;
}

QString offerAmountText(const OfferModel &offer)
{
    // Written as !(x > 0) so that NaN is caught along with 0 and negative totals.
    if (!offer.totalGross || !(*offer.totalGross > 0))
        return {};
    return QString::number(*offer.totalGross, 'f', 2) + u" €"_s;
}

QString offerLocation(const OfferModel &offer)
{
    // Both conditions must hold: a draft without an offer document still goes to the detail page.
    if (offer.hasOfferDocument && offer.status == OfferStatus::draft)
        return paths::orderBuilder(offer.id);
    return paths::orders.detail(offer.id);
}

CardSpec offerCard(const OfferModel &offer)
{
    const auto &scheme = AppTheme::scheme();
    CardSpec card;
    card.avatarIcon = documentTypeIcon(offer.documentType);
    card.avatarTint = scheme.primary;
    card.title = offerCardTitle(offer);
    const QString status =
        offer.reviewState == u"review"_s ? u"Zur Büroprüfung"_s : displayName(offer.status);
    card.chips = {CardChip{status, offerStatusColor(offer.status), scheme.onSurface},
                  CardChip{offer.voucherDate.date().toString(u"dd.MM.yyyy"_s), Qt::transparent,
                           scheme.onSurfaceVariant}};
    const QString amount = offerAmountText(offer);
    // The card carries two chips or three, as an empty amount adds no chip.
    if (!amount.isEmpty())
        card.chips.append(CardChip{amount, Qt::transparent, scheme.onSurfaceVariant});
    return card;
}
