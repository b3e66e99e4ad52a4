#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on offers. Keeps the session's record-server client; no work at construction.
class OfferRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
