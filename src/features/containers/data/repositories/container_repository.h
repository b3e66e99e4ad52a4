#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on containers. Keeps the session's record-server client; no work at construction.
class ContainerRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
