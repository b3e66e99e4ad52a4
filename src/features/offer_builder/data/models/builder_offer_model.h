#pragma once
#include "core/pocketbase/record_model.h"
#include "features/offer_builder/data/models/offer_draft.h"
#include "features/shared/data/models/line_item_model.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// An offers record as the builder reads it: the header it edits, its document, the revision
// its saves build on and how far issuing it has come. Read leniently.
struct BuilderOfferModel {
    QString id;
    // Where the issued PDF is filed.
    QString collectionId;
    QString collectionName;
    int editRevision = 0;
    bool isQuotation = false;
    // Every header value, present; the offer date cut to its day.
    OfferHeaderValues header;
    // None when the record has no builder document (an offer written before the builder).
    std::optional<QJsonObject> document;
    QString issuedPdf; // the issued PDF's file name
    QString issuedNumber;
    QString finalizationState; // "" until issuing starts
    QString invoiceNinjaId;

    static BuilderOfferModel fromRecord(const pb::RecordModel &record);

    // The lines of an offer written before the builder. Read only when asked, so that a record
    // with a document never fails on an old line list: throws as readLineItems does.
    QList<LineItemModel> legacyLines() const;

    bool issued() const { return !issuedPdf.isEmpty(); }
    // Issuing has begun or the offer went to invoicing: the draft takes no more edits.
    bool closedForEdits() const { return !finalizationState.isEmpty() || !invoiceNinjaId.isEmpty(); }
    // An issue that ended without a known outcome; it is settled before issuing again.
    bool unsettled() const;

    bool operator==(const BuilderOfferModel &) const = default;

private:
    QJsonValue m_storedLines;
};
