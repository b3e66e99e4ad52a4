#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on vehicles and users. Keeps the session's record-server client; no work at construction.
class VehicleRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
