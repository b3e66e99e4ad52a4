/*
 * Turns a record's expanded linked_offers into offer models, one per entry in the same order, and
 * tells whether a list holds a document of a given type.
 */
#include "features/offers/data/models/linked_offers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QList<OfferModel> linkedOffersOf(const pb::RecordModel &record)
{
    QList<OfferModel> offers;
    for (const auto &offer : record.expandedList(u"linked_offers"_s)) {
        try {
            offers.append(OfferModel::fromRecord(offer));
        } catch (const std::exception &) {
            // Only this second parse is unguarded: if the header fails too, the exception reaches
            // the caller.
            QJsonObject header = offer.data();
            header.remove(u"line_items_json"_s);
            offers.append(OfferModel::fromRecord(pb::RecordModel(header)));
        }
    }
    return offers;
}

bool hasDocumentOf(const QList<OfferModel> &offers, DocumentType type)
{
    return std::any_of(offers.cbegin(), offers.cend(),
                       [type](const OfferModel &offer) { return offer.documentType == type; });
}
