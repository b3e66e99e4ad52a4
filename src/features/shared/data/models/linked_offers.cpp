/*
 * Turns the expanded documents of a record into offer models and builds the change that adds a
 * link. Reading goes through linkedOffer one document at a time, so a document with unreadable
 * lines does not cost the others. With a RelatedModels, linkedOffersOf derives a key from the
 * linked documents and lets that object share the finished list.
 */
#include "features/shared/data/models/linked_offers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
OfferModel linkedOffer(const pb::RecordModel &offer)
{
    try {
        return OfferModel::fromRecord(offer);
    } catch (const std::exception &) {
        // The second read works without the lines, as readLineItems returns an empty list for a
        // missing value. An exception from this read is not caught and reaches the caller.
        QJsonObject header = offer.data();
        header.remove(u"line_items_json"_s);
        return OfferModel::fromRecord(pb::RecordModel(header));
    }
}
} // namespace

QList<OfferModel> linkedOffersOf(const pb::RecordModel &record, pb::RelatedModels *related)
{
    const QList<pb::RecordModel> expanded = record.expandedList(u"linked_offers"_s);
    // Ignores its argument and reads the captured list instead. The capture is by reference, so it
    // must run before linkedOffersOf returns.
    const auto read = [&expanded](const pb::RecordModel &) {
        QList<OfferModel> offers;
        offers.reserve(expanded.size());
        for (const auto &offer : expanded)
            offers.append(linkedOffer(offer));
        return offers;
    };
    if (!related || expanded.isEmpty())
        return read(record);
    // The records of one list that link the same documents share one list of them: known by
    // each document's id and change time, so a changed document is read again.
    QStringList keys;
    keys.reserve(expanded.size());
    for (const auto &offer : expanded)
        keys.append(offer.collectionId() + u'/' + offer.id() + u'@' + offer.updated());
    // This synthetic record exists to carry the key. Link order is part of it: the same two
    // documents in reverse order give another key.
    const pb::RecordModel linked(QJsonObject{{u"id"_s, keys.join(u',')}});
    return related->read<QList<OfferModel>>(linked, read);
}

QStringList linkedOfferIdsOf(const pb::RecordModel &record)
{
    return record.getStringList(u"linked_offers"_s);
}

bool hasDocumentOf(const QList<OfferModel> &offers, DocumentType type)
{
    return std::any_of(offers.cbegin(), offers.cend(),
                       [type](const OfferModel &offer) { return offer.documentType == type; });
}

QJsonObject linkOfferChange(const QString &offerId)
{
    return {{u"linked_offers+"_s, offerId}};
}
