#pragma once
#include "core/pocketbase/pb_client.h"

// The client of the invoicing service, reached only through the record server's proxy route
// with the user's sign-in token. Shared by both invoicing repositories.
class InvoiceNinjaApiService
{
public:
    explicit InvoiceNinjaApiService(pb::PbClient &pb) : m_pb(&pb) {}

protected:
    pb::PbClient *m_pb;
};
