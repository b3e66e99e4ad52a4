#pragma once
class PocketBaseService;
class ServiceRegistry;

// Registers the shared services in start-up order; each is made at its first lookup and kept.
void registerServices(ServiceRegistry &registry, PocketBaseService &session);
