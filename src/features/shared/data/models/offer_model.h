#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/line_item_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace pb
{
class RelatedModels;
}
#include <stdexcept>

// A value whose text does not have the required form (an unreadable date, stored JSON that
// does not decode), or an operation refused for what the stored record is. what() is the German
// text screens show.
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One business document of the offers collection (quotation, order confirmation, invoice,
// partial and final invoice, delivery note). Read leniently except for its lines, which must be
// valid. Compared by all fields in declaration order.
struct OfferModel {
    QString id;
    std::optional<QString> lexwareId{};
    std::optional<QString> invoiceNinjaId{};
    DocumentType documentType = DocumentType::quotation;
    OfferSourceType sourceType = OfferSourceType::manual;
    std::optional<QString> sourceId{};
    QString client;
    std::optional<ClientModel> expandedClient{};
    std::optional<QString> constructionSite{};
    std::optional<ConstructionSiteModel> expandedConstructionSite{};
    std::optional<QString> title{};
    std::optional<QString> introduction{};
    std::optional<QString> remark{};
    OfferStatus status = OfferStatus::draft;
    QDateTime voucherDate;
    std::optional<double> totalNet{};   // as stored, 0 and negative too; absent when no number
    std::optional<double> totalGross{}; // as stored, 0 and negative too; absent when no number
    QList<LineItemModel> lineItems;
    std::optional<int> lexwareVersion{};
    std::optional<QString> parentOffer{};
    std::optional<int> abschlagNumber{};
    bool isSchlussrechnung = false;
    std::optional<QString> notes{};
    // Set by the server when the record came from billing a weighing: the record is frozen.
    std::optional<QJsonObject> weighingCheckout{};
    // The record is edited in the offer builder; the server keeps its totals.
    bool hasOfferDocument = false;
    QString reviewState{};
    QString assignedTo{};
    QString issuedNumber{};
    QDateTime created;
    QDateTime updated;

    // Throws when line_items_json holds text that is no JSON array, or a line that cannot be read.
    // related: the expanded client and site read once per list instead of once per offer.
    static OfferModel fromRecord(const pb::RecordModel &record, pb::RelatedModels *related = nullptr);
    // The in-memory delivery note of a finished weighing; id is the weighing record's id.
    // Throws JsonTypeError for a missing or mistyped key, FormatError for a created_at that is
    // no ISO-8601 date-time.
    static OfferModel fromWeighingReceipt(const QJsonObject &receipt, const QString &id);
    // offerBody() of the written fields with both totals (an absent one as 0); weighing_checkout
    // only when present.
    QJsonObject toJson() const;

    // The stored totals for a weighing receipt or a builder document, else the sum of the lines.
    double calculatedTotalNet() const;
    double calculatedTotalGross() const;

    bool operator==(const OfferModel &) const = default;
};

// The values of one offers record as a write holds them: a document of the wizard, a conversion,
// a partial or final invoice. Nothing is computed or trimmed here. In the model's order.
struct OfferValues {
    std::optional<QString> lexwareId{};
    std::optional<QString> invoiceNinjaId{};
    DocumentType documentType = DocumentType::quotation;
    OfferSourceType sourceType = OfferSourceType::manual;
    std::optional<QString> sourceId{};
    QString client{};
    std::optional<QString> constructionSite{};
    std::optional<QString> title{};
    std::optional<QString> introduction{};
    std::optional<QString> remark{};
    OfferStatus status = OfferStatus::draft;
    QDate voucherDate{}; // an invalid date is written as the empty text
    // Absent: no key, and the server sums the lines; given, the server holds it to the lines.
    std::optional<double> totalNet{};
    std::optional<double> totalGross{};
    QList<LineItemModel> lineItems{};
    std::optional<int> lexwareVersion{};
    std::optional<QString> parentOffer{};
    std::optional<int> abschlagNumber{};
    bool isSchlussrechnung = false;
    std::optional<QString> notes{};
    // What other writers keep in the record, each left out when absent: the receipt the server
    // stores when it bills a weighing, and the offer builder's document, review state and assignee.
    std::optional<QJsonObject> weighingCheckout{};
    std::optional<QJsonObject> offerDocument{};
    std::optional<QString> reviewState{};
    std::optional<QString> assignedTo{};

    bool operator==(const OfferValues &) const = default;
};

// The body of a create: always the eighteen header and line keys (null for an absent value,
// enumerations as wire strings, the voucher date as yyyy-MM-dd, the lines as an array), the totals
// when given and the other writers' keys when present.
QJsonObject offerBody(const OfferValues &values);

// The change that moves a document to another status.
QJsonObject offerStatusChange(OfferStatus status);
// The change that records the invoicing service's document of an offer and opens it.
QJsonObject offerTransferChange(const QString &invoiceNinjaId);

// The lines of a stored line_items_json value: missing, null, an empty text or any non-array
// give none; a non-empty text must decode to an array. Every element must be a valid line.
QList<LineItemModel> readLineItems(const QJsonValue &stored);
