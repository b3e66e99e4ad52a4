#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on clients. Keeps the session's record-server client; no work at construction.
class ClientRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
