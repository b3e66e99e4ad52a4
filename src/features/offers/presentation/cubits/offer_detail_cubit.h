#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/offer_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;
class OfferBuilderRepository;
class OfferRepository;
class InvoiceNinjaClientRepository;
class InvoiceNinjaDocumentRepository;

struct OfferDetailInitial {
    bool operator==(const OfferDetailInitial &) const = default;
};
struct OfferDetailLoading {
    bool operator==(const OfferDetailLoading &) const = default;
};
// The document; for an order with partial invoices also its children and the gross amounts
// already billed and still open (the latter may be negative). Otherwise no children and 0, 0.
struct OfferDetailLoaded {
    OfferModel offer;
    QList<OfferModel> children;
    double alreadyBilled = 0;
    double remaining = 0;
    bool operator==(const OfferDetailLoaded &) const = default;
};
struct OfferDetailError {
    QString message;
    bool operator==(const OfferDetailError &) const = default;
};
// The operation is done and the page may close.
struct OfferDetailSuccess {
    QString message;
    bool operator==(const OfferDetailSuccess &) const = default;
};
struct OfferDetailPdfReady {
    QByteArray bytes;
    bool operator==(const OfferDetailPdfReady &) const = default;
};

using OfferDetailState = std::variant<OfferDetailInitial, OfferDetailLoading, OfferDetailLoaded,
                                      OfferDetailError, OfferDetailSuccess, OfferDetailPdfReady>;

// One offer or order on its detail page, and every action of that page: status changes, the
// invoice and delivery note made from it, its transfer to the invoicing service, its PDF, its
// deletion, and its partial and final invoices.
//
// One operation at a time: while busy() a further call does nothing, so a double click cannot
// create two documents. A create in the invoicing service carries an idempotency key kept per
// operation and offer until that operation succeeds, and the record for a service document is
// looked up by its invoice_ninja_id before one is created; a retry after a failed step therefore
// finds what the first attempt made and goes on from there.
class OfferDetailCubit : public Cubit<OfferDetailState>
{
    Q_OBJECT
public:
    static inline const QString weighingRefusal = QStringLiteral(
        "Diese Waagenabrechnung ist eine Simulation und wird nicht an Invoice Ninja übertragen.");

    // builder: the offer builder's side of the offer (who may edit, the issued PDF); without it
    // nobody may edit and there is no issued PDF.
    OfferDetailCubit(std::shared_ptr<OfferRepository> offers, std::shared_ptr<ClientRepository> clients,
                     std::shared_ptr<InvoiceNinjaDocumentRepository> documents,
                     std::shared_ptr<InvoiceNinjaClientRepository> ninjaClients,
                     std::shared_ptr<OfferBuilderRepository> builder = nullptr);

    // True from the start of an operation until its last state.
    bool busy() const { return m_busy; }

    // Whether the signed-in user may open a quotation in the builder (admin or dispatcher).
    bool mayEditOffers() const;
    // The PDF the builder issued for the offer. Outside the operations: sets no state, and a
    // failure reaches the caller.
    QCoro::Task<QByteArray> issuedPdf(QString id);

    QCoro::Task<> loadOffer(QString id);
    // Ends like loadOffer: an order's partial invoices and amounts are read again.
    QCoro::Task<> updateStatus(QString id, OfferStatus status);
    QCoro::Task<> syncToInvoiceNinja(OfferModel offer);
    QCoro::Task<> convertToInvoice(OfferModel offer);
    QCoro::Task<> createDeliveryNote(OfferModel offer);
    QCoro::Task<> downloadPdf(QString documentId, DocumentType type);
    QCoro::Task<> deleteOffer(QString id);
    QCoro::Task<> createAbschlagsrechnung(int number, QList<LineItemModel> lines,
                                          std::optional<QString> notes, OfferModel parent, bool transfer,
                                          QDateTime date);
    // Refused with an error when the parent already has a final invoice.
    QCoro::Task<> createSchlussrechnung(QList<LineItemModel> lines, std::optional<QString> notes,
                                        OfferModel parent, bool transfer, QDateTime date);

    // A quotation accepted, or an order confirmation in any status.
    static bool hasPartialInvoices(const OfferModel &offer);
    static bool isWeighingReceipt(const OfferModel &offer) { return offer.weighingCheckout.has_value(); }
    // One more than the highest abschlag_number in use; 1 without children.
    static int nextAbschlagNumber(const QList<OfferModel> &children);
    // For each partial invoice (never a final one) one line per VAT rate of its lines: minus its
    // net over those lines at that rate, "Abzüglich <n>. Abschlag", the rate appended to the name
    // only when the child has several. A child without lines is deducted by its net at 19 %.
    static QList<LineItemModel> schlussrechnungDeductions(const QList<OfferModel> &children);
    // The order's own lines followed by the deductions.
    static QList<LineItemModel> schlussrechnungLines(const OfferModel &parent,
                                                     const QList<OfferModel> &children);
    // False when one of the children is a final invoice.
    static bool canCreateSchlussrechnung(const QList<OfferModel> &children);

private:
    // What a partial (with a number) or final invoice is made from.
    struct BillingRequest {
        QList<LineItemModel> lines;
        std::optional<QString> notes;
        OfferModel parent;
        bool transfer = false;
        QDateTime date;
        std::optional<int> number;
    };

    // Starts an operation with Loading; false (and nothing emitted) while another runs.
    bool begin();
    // True when the operation must not start: busy, or a weighing receipt (refused with its text).
    bool refuseWeighing(const OfferModel &offer);
    // Waits for the operation's last state (Error with the failure's text) and ends busy.
    QCoro::Task<> run(QCoro::Task<OfferDetailState> operation);

    QCoro::Task<OfferDetailState> load(QString id);
    QCoro::Task<OfferDetailState> statusStep(QString id, OfferStatus status);
    QCoro::Task<OfferDetailState> transferStep(OfferModel offer);
    QCoro::Task<OfferDetailState> convertStep(OfferModel offer);
    QCoro::Task<OfferDetailState> deliveryStep(OfferModel offer);
    QCoro::Task<OfferDetailState> pdfStep(QString documentId, DocumentType type);
    QCoro::Task<OfferDetailState> deleteStep(QString id);
    QCoro::Task<OfferDetailState> partialStep(BillingRequest request);
    QCoro::Task<OfferDetailState> finalStep(BillingRequest request);
    // The partial or final invoice record, found again when an earlier attempt made it.
    QCoro::Task<OfferModel> billingRecord(BillingRequest request);
    // The service's client id of the offer's client, read afresh.
    QCoro::Task<QString> serviceClientId(QString clientId);
    // The record that names the service document, else a new one from the body.
    QCoro::Task<OfferModel> recordFor(QString serviceId, QJsonObject body);
    // The idempotency key of an operation on an offer, kept until forgetKey.
    QString keyFor(const QString &operation, const QString &offerId);
    void forgetKey(const QString &operation, const QString &offerId);

    std::shared_ptr<OfferRepository> m_offers;
    std::shared_ptr<ClientRepository> m_clients;
    std::shared_ptr<InvoiceNinjaDocumentRepository> m_documents;
    std::shared_ptr<InvoiceNinjaClientRepository> m_ninjaClients;
    std::shared_ptr<OfferBuilderRepository> m_builder;
    bool m_busy = false;
    QHash<QString, QString> m_keys; // "operation/offer id" → idempotency key
};
