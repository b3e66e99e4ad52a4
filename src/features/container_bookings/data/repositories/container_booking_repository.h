#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on container_bookings. Keeps the session's record-server client; no work at construction.
class ContainerBookingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
