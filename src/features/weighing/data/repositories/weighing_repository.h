#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on weighing_records, legacy_transport_orders and the weighing routes. Keeps the session's
// record-server client; no work at construction.
class WeighingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
