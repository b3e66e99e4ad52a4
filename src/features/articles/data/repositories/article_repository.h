#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on articles. Keeps the session's record-server client; no work at construction.
class ArticleRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
