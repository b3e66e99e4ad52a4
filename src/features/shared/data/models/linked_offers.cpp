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
        QJsonObject header = offer.data();
        header.remove(u"line_items_json"_s);
        return OfferModel::fromRecord(pb::RecordModel(header));
    }
}
} // namespace

QList<OfferModel> linkedOffersOf(const pb::RecordModel &record, pb::RelatedModels *related)
{
    QList<OfferModel> offers;
    for (const auto &offer : record.expandedList(u"linked_offers"_s))
        offers.append(related ? related->read<OfferModel>(offer, linkedOffer) : linkedOffer(offer));
    return offers;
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
