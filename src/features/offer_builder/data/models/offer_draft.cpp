/*
 * Converts a draft between its structs and JSON, for the save body and for the recovery copy's
 * text. One table of header members and keys drives both writing and reading, so absent values
 * stay absent on the way there and back. OfferRecoveryCopy wraps the same draft body and adds the
 * dirty flag at its top level.
 */
#include "features/offer_builder/data/models/offer_draft.h"

#include "core/pocketbase/record_model.h"

#include <QJsonDocument>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// Made at its first use, not as the program loads (which also takes it apart as it ends): the
// program starts without a draft.
const auto &headerKeys()
{
    // offerHeaderBody and headerOf both walk this table, so a header member without an entry is
    // neither written nor read back.
    static const std::pair<OfferHeaderField, QString> keys[] = {
        {&OfferHeaderValues::client, u"client"_s},
        {&OfferHeaderValues::constructionSite, u"construction_site"_s},
        {&OfferHeaderValues::title, u"title"_s},
        {&OfferHeaderValues::introduction, u"introduction"_s},
        {&OfferHeaderValues::remark, u"remark"_s},
        {&OfferHeaderValues::notes, u"notes"_s},
        {&OfferHeaderValues::voucherDate, u"voucher_date"_s},
        {&OfferHeaderValues::assignedTo, u"assigned_to"_s},
        {&OfferHeaderValues::revisionOf, u"revision_of"_s},
        {&OfferHeaderValues::reviewState, u"review_state"_s},
    };
    return keys;
}

const QString idKey = u"id"_s;
const QString revisionKey = u"expectedRevision"_s;
const QString headerKey = u"header"_s;
const QString documentKey = u"document"_s;
const QString costingsKey = u"costings"_s;
const QString dirtyKey = u"dirty"_s;

OfferHeaderValues headerOf(const QJsonObject &json)
{
    OfferHeaderValues header;
    // An absent key leaves its member none; assigning regardless would turn it into a present
    // value, and the next save would send it.
    for (const auto &[field, key] : headerKeys())
        if (json.contains(key))
            header.*field = pb::RecordModel::valueToString(json.value(key));
    return header;
}

} // namespace

QJsonObject offerHeaderBody(const OfferHeaderValues &values)
{
    QJsonObject body;
    // Tests presence, not content: a title of "" is sent as "", an absent title adds no key.
    for (const auto &[field, key] : headerKeys())
        if (const auto &value = values.*field)
            body.insert(key, *value);
    return body;
}

QJsonObject offerDraftBody(const OfferDraftValues &values)
{
    return {{idKey, values.id},
            {revisionKey, values.expectedRevision},
            {headerKey, offerHeaderBody(values.header)},
            {documentKey, values.document},
            {costingsKey, values.costings}};
}

OfferDraftValues readOfferDraft(const QJsonObject &body)
{
    OfferDraftValues draft;
    draft.id = body.value(idKey).toString();
    draft.expectedRevision = body.value(revisionKey).toInt();
    draft.header = headerOf(body.value(headerKey).toObject());
    draft.document = body.value(documentKey).toObject();
    draft.costings = body.value(costingsKey).toObject();
    return draft;
}

OfferRecoveryCopy OfferRecoveryCopy::fromText(const QString &text)
{
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    // Needs the JSON value true itself; 1, "true" or a missing key reads as not dirty.
    return {readOfferDraft(json), json.value(dirtyKey) == QJsonValue(true)};
}

QString OfferRecoveryCopy::text() const
{
    QJsonObject json = offerDraftBody(draft);
    json.insert(dirtyKey, dirty);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
