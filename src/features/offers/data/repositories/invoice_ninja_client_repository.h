#pragma once
#include "core/pocketbase/pb_client.h"
#include "core/services/invoice_ninja_api_service.h"

#include <memory>

// Clients of the invoicing service, matched to the firm's clients.
class InvoiceNinjaClientRepository
{
public:
    InvoiceNinjaClientRepository(std::shared_ptr<InvoiceNinjaApiService> api, pb::PbClient &pb)
        : m_api(std::move(api)), m_pb(&pb)
    {
    }
    const std::shared_ptr<InvoiceNinjaApiService> &api() const { return m_api; }

protected:
    std::shared_ptr<InvoiceNinjaApiService> m_api;
    pb::PbClient *m_pb;
};
