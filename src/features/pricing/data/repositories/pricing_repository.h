#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on truck_configurations, location_prices and bulk_goods_prices. Keeps the session's record-server client; no work at construction.
class PricingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
