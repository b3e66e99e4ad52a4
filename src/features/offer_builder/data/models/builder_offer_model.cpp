/*
 * Turns one offers record into the model the builder edits. fromRecord copies fields by key and
 * normalises the offer date and the document, while old line items are kept as raw JSON.
 * legacyLines parses that JSON on request, and unsettled judges the finalization state the record
 * was read with.
 */
#include "features/offer_builder/data/models/builder_offer_model.h"

#include "core/constants/enums.h"
#include "features/shared/data/models/offer_model.h"

using namespace Qt::StringLiterals;

BuilderOfferModel BuilderOfferModel::fromRecord(const pb::RecordModel &r)
{
    BuilderOfferModel o;
    o.id = r.id();
    o.collectionId = r.collectionId();
    o.collectionName = r.collectionName();
    o.editRevision = r.getInt(u"edit_revision"_s);
    o.isQuotation = r.getString(u"document_type"_s) == wireString(DocumentType::quotation);
    o.header.client = r.getString(u"client"_s);
    o.header.constructionSite = r.getString(u"construction_site"_s);
    o.header.title = r.getString(u"title"_s);
    o.header.introduction = r.getString(u"introduction"_s);
    o.header.remark = r.getString(u"remark"_s);
    o.header.notes = r.getString(u"notes"_s);
    o.header.voucherDate = r.getString(u"voucher_date"_s);
    // The value was assigned just above, so the optional is filled. A stored "2024-05-17
    // 00:00:00.000Z" becomes "2024-05-17"; anything shorter than ten characters stays as it is.
    if (o.header.voucherDate->size() >= 10)
        o.header.voucherDate->truncate(10);
    o.header.assignedTo = r.getString(u"assigned_to"_s);
    o.header.revisionOf = r.getString(u"revision_of"_s);
    o.header.reviewState = r.getString(u"review_state"_s);
    const QJsonValue document = r.get(u"offer_document"_s);
    // An empty object counts as no document, just like a missing value.
    if (document.isObject() && !document.toObject().isEmpty())
        o.document = document.toObject();
    o.issuedPdf = r.getString(u"issued_pdf"_s);
    o.issuedNumber = r.getString(u"issued_number"_s);
    o.finalizationState = r.getString(u"finalization_state"_s);
    o.invoiceNinjaId = r.getString(u"invoice_ninja_id"_s);
    o.m_storedLines = r.get(u"line_items_json"_s);
    return o;
}

QList<LineItemModel> BuilderOfferModel::legacyLines() const
{
    return readLineItems(m_storedLines);
}

bool BuilderOfferModel::unsettled() const
{
    return finalizationState == u"uncertain"_s || finalizationState == u"creating"_s;
}
