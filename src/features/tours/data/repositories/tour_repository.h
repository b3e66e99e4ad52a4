#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on tours and tour_steps. Keeps the session's record-server client; no work at construction.
class TourRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
