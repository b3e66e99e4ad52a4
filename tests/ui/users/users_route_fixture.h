#pragma once
// The /users route in a router of its own, signed in as an administrator on the test server,
// with the user list loaded.
#include "app/routes.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/pages/user_list_page.h"
#include "support/route_fixture.h"

struct UsersRoute : testsupport::RouteFixture<UserListPage, UserRepository> {
    UsersRoute()
        : RouteFixture({.initialLocation = QStringLiteral("/users"),
                        .shellRoutes = {usersRoute()},
                        .role = QStringLiteral("admin"),
                        .windowSize = {900, 700}})
    {
    }
};
