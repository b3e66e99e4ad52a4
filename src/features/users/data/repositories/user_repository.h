#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on users. Keeps the session's record-server client; no work at construction.
class UserRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
