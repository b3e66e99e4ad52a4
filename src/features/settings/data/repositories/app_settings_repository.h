#pragma once
#include "core/pocketbase/repository_base.h"

// Data access on app_settings. Keeps the session's record-server client; no work at construction.
class AppSettingsRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;
};
