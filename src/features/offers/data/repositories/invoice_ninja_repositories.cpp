#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"

// Placeholder bodies: the calls reach the service through the API client, which answers with
// an error until the proxy is wired.

QJsonObject InvoiceNinjaClientModel::toInvoiceNinjaJson(const ClientModel &)
{
    return {};
}

QCoro::Task<QString> InvoiceNinjaClientRepository::syncClient(ClientModel client) const
{
    co_return co_await createClient(std::move(client));
}

QCoro::Task<QString> InvoiceNinjaClientRepository::createClient(ClientModel client) const
{
    const QJsonObject reply =
        co_await m_api->post(u"/clients"_qs, InvoiceNinjaClientModel::toInvoiceNinjaJson(client));
    co_return reply.value(u"data"_qs).toObject().value(u"id"_qs).toString();
}

QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createDocument(DocumentType,
                                                                        InvoiceNinjaDocumentInput) const
{
    co_return co_await m_api->post(u"/quotes"_qs, {});
}
QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createQuote(InvoiceNinjaDocumentInput in) const
{
    co_return co_await createDocument(DocumentType::quotation, std::move(in));
}
QCoro::Task<QJsonObject>
InvoiceNinjaDocumentRepository::createOrderConfirmation(InvoiceNinjaDocumentInput in) const
{
    co_return co_await createDocument(DocumentType::orderConfirmation, std::move(in));
}
QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createInvoice(InvoiceNinjaDocumentInput in) const
{
    co_return co_await createDocument(DocumentType::invoice, std::move(in));
}
QCoro::Task<QJsonObject>
InvoiceNinjaDocumentRepository::createDeliveryNote(InvoiceNinjaDocumentInput in) const
{
    co_return co_await createDocument(DocumentType::deliveryNote, std::move(in));
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadPdf(QString id, DocumentType) const
{
    co_return co_await m_api->getBytes(u"/invoices/"_qs + id + u"/download"_qs);
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadInvoicePdf(QString id) const
{
    co_return co_await downloadPdf(id, DocumentType::invoice);
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadQuotePdf(QString id) const
{
    co_return co_await downloadPdf(id, DocumentType::quotation);
}
