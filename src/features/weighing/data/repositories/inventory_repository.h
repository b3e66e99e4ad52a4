#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on inventory_transactions. Keeps the session's record-server client; no work at construction.
class InventoryRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
