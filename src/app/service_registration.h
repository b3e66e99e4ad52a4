#pragma once
#include "core/config/installation_settings.h"

class PocketBaseService;
class ServiceRegistry;

// Registers the shared services in start-up order; each is made at its first lookup and kept.
// `settings` are the installation's (the scale's default address goes to the settings repository).
void registerServices(ServiceRegistry &registry, PocketBaseService &session,
                      const InstallationSettings &settings = InstallationSettings::fromBuild());
