#pragma once
#include "core/constants/enums.h"
#include "core/services/invoice_ninja_api_service.h"
#include "features/shared/data/models/line_item_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <memory>
#include <optional>

// What a document in the invoicing service is made of. `idempotencyKey`, when not empty, makes a
// retried create answer the document the first attempt made.
struct InvoiceNinjaDocumentInput {
    QString clientId;
    QList<LineItemModel> lines;
    QDateTime date;
    std::optional<QString> title{};
    std::optional<QString> introduction{};
    std::optional<QString> remark{};
    QString idempotencyKey{};
};

// Quotes and invoices in the invoicing service and their PDF files. Answers the reply's `data`.
class InvoiceNinjaDocumentRepository
{
public:
    explicit InvoiceNinjaDocumentRepository(std::shared_ptr<InvoiceNinjaApiService> api)
        : m_api(std::move(api))
    {
    }
    const std::shared_ptr<InvoiceNinjaApiService> &api() const { return m_api; }

    // quotation and orderConfirmation go to /quotes, invoice and deliveryNote to /invoices.
    QCoro::Task<QJsonObject> createDocument(DocumentType type, InvoiceNinjaDocumentInput input) const;
    QCoro::Task<QJsonObject> createQuote(InvoiceNinjaDocumentInput input) const;
    QCoro::Task<QJsonObject> createOrderConfirmation(InvoiceNinjaDocumentInput input) const;
    QCoro::Task<QJsonObject> createInvoice(InvoiceNinjaDocumentInput input) const;
    QCoro::Task<QJsonObject> createDeliveryNote(InvoiceNinjaDocumentInput input) const;

    QCoro::Task<QByteArray> downloadPdf(QString documentId, DocumentType type) const;
    QCoro::Task<QByteArray> downloadInvoicePdf(QString documentId) const;
    QCoro::Task<QByteArray> downloadQuotePdf(QString documentId) const;

    // The id of a document the service answered; empty when it names none as a text.
    static QString idOf(const QJsonObject &document);
    // The document object sent for that type.
    static QJsonObject documentJson(DocumentType type, const InvoiceNinjaDocumentInput &input);
    static QJsonArray buildLineItems(const QList<LineItemModel> &lines);

protected:
    std::shared_ptr<InvoiceNinjaApiService> m_api;
};
