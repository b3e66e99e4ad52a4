#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "core/pocketbase/related_models.h"
#include "features/shared/data/models/offer_model.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

// The documents a booking or a rental links to (its expanded linked_offers). They are shown,
// never edited, from there: one whose stored lines cannot be read still shows with its header
// instead of failing the whole record.
// With `related`, the records of one list that link the same documents share one list of them.
QList<OfferModel> linkedOffersOf(const pb::RecordModel &record, pb::RelatedModels *related = nullptr);

// The ids a booking or a rental links to, in their stored order, whether or not the read expanded them.
QStringList linkedOfferIdsOf(const pb::RecordModel &record);

bool hasDocumentOf(const QList<OfferModel> &offers, DocumentType type);

// The change that adds a document to a booking's or rental's links; appending keeps the links
// other documents made, and the server keeps each id once.
QJsonObject linkOfferChange(const QString &offerId);
