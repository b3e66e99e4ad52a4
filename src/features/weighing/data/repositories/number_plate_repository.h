#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on number_plates. Keeps the session's record-server client; no work at construction.
class NumberPlateRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
