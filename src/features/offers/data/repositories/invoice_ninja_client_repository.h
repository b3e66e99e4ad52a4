#pragma once
#include "core/pocketbase/pb_client.h"
#include "core/services/invoice_ninja_api_service.h"
#include "features/shared/data/models/client_model.h"

#include <QJsonObject>
#include <memory>

// The client object of the invoicing service, built from one of the firm's clients.
namespace InvoiceNinjaClientModel
{
QJsonObject toInvoiceNinjaJson(const ClientModel &client);
// What is kept in the client record of the object last sent, to see a change.
QString hashOf(const QJsonObject &clientJson);
} // namespace InvoiceNinjaClientModel

// Clients of the invoicing service, matched to the firm's clients through the client record's
// invoice_ninja_client_id.
class InvoiceNinjaClientRepository
{
public:
    InvoiceNinjaClientRepository(std::shared_ptr<InvoiceNinjaApiService> api, pb::PbClient &pb)
        : m_api(std::move(api)), m_pb(&pb)
    {
    }
    const std::shared_ptr<InvoiceNinjaApiService> &api() const { return m_api; }

    // The service's id of the client (read afresh by the caller): created there on first use
    // and kept in the client record with the hash of what was sent; a client changed since its
    // last transfer is updated there first (POST /clients with its id).
    QCoro::Task<QString> syncClient(ClientModel client) const;
    // POST /clients; answers data.id.
    QCoro::Task<QString> createClient(ClientModel client) const;

protected:
    QCoro::Task<QString> create(QJsonObject json, QString idempotencyKey) const;

    std::shared_ptr<InvoiceNinjaApiService> m_api;
    pb::PbClient *m_pb;
};
