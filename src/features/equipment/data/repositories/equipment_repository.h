#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on equipment. Keeps the session's record-server client; no work at construction.
class EquipmentRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
