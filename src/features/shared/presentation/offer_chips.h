#pragma once
// The chips of a record's linked documents on its list card: "AG" for a quotation, "RE" for an
// invoice; the booking and the rental lists draw them alike.
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"

inline QList<CardChip> offerChips(bool hasQuotation, bool hasInvoice)
{
    QList<CardChip> chips;
    if (hasQuotation)
        chips.append(CardChip{QStringLiteral("AG"), StatusTints::info, StatusTints::infoText,
                              QStringLiteral("description")});
    if (hasInvoice)
        chips.append(CardChip{QStringLiteral("RE"), StatusTints::success, StatusTints::successText,
                              QStringLiteral("receipt")});
    return chips;
}
