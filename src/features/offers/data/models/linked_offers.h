#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/offers/data/models/offer_model.h"

#include <QList>

// The documents a booking or a rental links to (its expanded linked_offers). They are shown,
// never edited, from there: one whose stored lines cannot be read still shows with its header
// instead of failing the whole record.
QList<OfferModel> linkedOffersOf(const pb::RecordModel &record);

bool hasDocumentOf(const QList<OfferModel> &offers, DocumentType type);
