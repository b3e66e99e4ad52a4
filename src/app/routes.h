#pragma once
// The shell's routes, one function per top-level route; each group lives in its routes_*.cpp and
// AppRouter puts them in the tree's order.
#include "core/router/route_tree.h"

// routes_clients.cpp, routes_construction_sites.cpp
RouteDef constructionSitesRoute();
RouteDef clientsRoute();

// routes_vehicles.cpp
RouteDef vehiclesRoute();

// routes_equipment.cpp
RouteDef equipmentRoute();

// routes_containers.cpp
RouteDef containersRoute();

// routes_overviews.cpp
RouteDef dashboardRoute();
RouteDef fleetRoute();

// routes_rentals.cpp
RouteDef equipmentRentalsRoute();

// routes_bookings.cpp
RouteDef bookingsRoute();

// routes_booking_form.cpp: "new" below /bookings and "edit" below /bookings/:id
RouteDef bookingNewRoute();
RouteDef bookingEditRoute();

// routes_tours.cpp
RouteDef toursRoute();

// routes_weighing_offers.cpp
RouteDef ordersRoute();
RouteDef weighingRoute();

// routes_articles.cpp
RouteDef articleNewRoute();
RouteDef articleEditRoute();

// routes_pricing.cpp
RouteDef pricingRoute();

// routes_users_settings.cpp
RouteDef usersRoute();
RouteDef settingsRoute();
