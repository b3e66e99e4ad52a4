#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on construction_sites. Keeps the session's record-server client; no work at construction.
class ConstructionSiteRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
