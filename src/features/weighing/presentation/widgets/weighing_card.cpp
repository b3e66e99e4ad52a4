/*
 * Builds the data of one list card from a weighing record: the status picks fill, icon and tint,
 * then come the title, the text lines in a fixed order and one badge. weighingCard takes the
 * badge's wording and colour from weighingStatusLook. Nothing is kept between calls, and the
 * theme's scheme is read anew for each card.
 */
#include "features/weighing/presentation/widgets/weighing_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/utils/number_format.h"

using namespace Qt::StringLiterals;

WeighingStatusLook weighingStatusLook(WeighingStatus status)
{
    switch (status) {
    case WeighingStatus::weighedIn:
        return {u"Eingewogen – Hofliste"_s, StatusPairs::orange().dark};
    case WeighingStatus::completed:
        return {u"Abgeschlossen"_s, StatusPairs::blue().dark};
    case WeighingStatus::invoiced:
        return {u"Abgerechnet"_s, StatusPairs::green().dark};
    case WeighingStatus::cancelled:
        // Leaves the switch for the return below, which also answers for a value outside the four
        // cases.
        break;
    }
    return {u"Storniert"_s, StatusPairs::grey().dark};
}

CardSpec weighingCard(const WeighingRecordModel &record)
{
    const auto &scheme = AppTheme::scheme();
    const auto look = weighingStatusLook(record.status);
    const bool open = record.status == WeighingStatus::weighedIn;
    CardSpec card;
    if (open) {
        card.fill = scheme.primaryContainer;
        card.avatarIcon = u"scale"_s;
        card.avatarTint = scheme.primary;
    } else {
        card.avatarIcon = u"check_circle_outline"_s;
        // Completed and cancelled weighings share the tick and the muted tint, so the badge alone
        // tells them apart.
        card.avatarTint =
            record.status == WeighingStatus::invoiced ? scheme.success : scheme.onSurfaceVariant;
    }
    card.title = record.numberPlate + u" · "_s + record.receiptNumber();
    if (record.awaitsCollectiveBilling())
        card.subtitles.append(u"Zur Sammelabrechnung vorgemerkt"_s);
    if (record.isQuantity())
        card.subtitles.append(formatShortest(record.quantity) + u' ' + record.quantityUnit +
                              u" (Mengenerfassung)"_s);
    if (record.expandedClient)
        card.subtitles.append(record.expandedClient->displayName());
    // The first weight is printed on every card; the other two join the same line only once the
    // record has them.
    QString weights = u"Eingangsgewicht: "_s + record.weightInDisplay();
    if (record.weightOut)
        weights += u"  Ausgangsgewicht: "_s + record.weightOutDisplay();
    if (record.netWeight)
        weights += u"  Nettogewicht: "_s + record.netWeightDisplay();
    card.subtitles.append(weights);
    if (record.materialName)
        card.subtitles.append(u"Material: "_s + *record.materialName);
    card.subtitles.append(record.weightInTimeDisplay());
    if (record.status == WeighingStatus::completed && record.weighingSession)
        card.subtitles.append(u"Offene Sitzung"_s);
    QColor badge = look.color;
    // Alpha 30 of 255 is about 12 % opacity. Only the copy is thinned, so the badge's text keeps
    // the full colour.
    badge.setAlpha(30);
    card.chips.append(CardChip{look.text, badge, look.color});
    return card;
}
