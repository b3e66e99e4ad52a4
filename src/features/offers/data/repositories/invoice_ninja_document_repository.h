#pragma once
#include "core/services/invoice_ninja_api_service.h"

#include <memory>

// Quotes and invoices in the invoicing service and their PDF files.
class InvoiceNinjaDocumentRepository
{
public:
    explicit InvoiceNinjaDocumentRepository(std::shared_ptr<InvoiceNinjaApiService> api)
        : m_api(std::move(api))
    {
    }
    const std::shared_ptr<InvoiceNinjaApiService> &api() const { return m_api; }

protected:
    std::shared_ptr<InvoiceNinjaApiService> m_api;
};
