#pragma once
#include "core/constants/enums.h"
#include "features/shared/data/models/offer_model.h"

#include <QColor>
#include <QString>

struct CardSpec;

// The tint behind an offer's status chip.
QColor offerStatusColor(OfferStatus status);
// The title, or "<document type> - <client>" ("Unbekannt" without a client).
QString offerCardTitle(const OfferModel &offer);
// The stored gross total as "1234.50 €"; empty unless it is above 0.
QString offerAmountText(const OfferModel &offer);
// Where a tap leads: a draft edited in the builder opens there, every other record the detail page.
QString offerLocation(const OfferModel &offer);

// The card of one offer: a badge by document type, the title, the status chip ("Zur Büroprüfung"
// while in review, in the status colour), the voucher date and the amount.
CardSpec offerCard(const OfferModel &offer);
