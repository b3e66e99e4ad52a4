#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on equipment_rentals. Keeps the session's record-server client; no work at construction.
class EquipmentRentalRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
