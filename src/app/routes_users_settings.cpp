/*
 * Serves the user list with its forms and the settings page. Both top pages register the user list
 * through one helper, which launches loadUsers when the cubit is looked up; settings adds a cubit
 * of its own over the app settings and the scale service. Users have no detail page, so the edit
 * form hangs directly under the list. Its user arrives as the route payload.
 */
#include "app/routes.h"

#include "composing/settings_page.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/services/scale_service.h"
#include "core/state/launch.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/settings/presentation/cubits/settings_cubit.h"
#include "features/shared/routes/paths.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/cubits/user_form_cubit.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "features/users/presentation/pages/user_form_page.h"
#include "features/users/presentation/pages/user_list_page.h"

using namespace Qt::StringLiterals;

namespace
{

void provideUserList(PageContext &context)
{
    ProviderScope *scope = &context.scope();
    context.provide<UserListCubit>(
        [scope] { return std::make_shared<UserListCubit>(scope->lookup<UserRepository>()); },
        [](UserListCubit &cubit) { launch(cubit.loadUsers()); });
}

void provideUserForm(PageContext &context)
{
    ProviderScope *scope = &context.scope();
    // No second argument means no load on lookup; an edited user comes from the payload instead.
    context.provide<UserFormCubit>(
        [scope] { return std::make_shared<UserFormCubit>(scope->lookup<UserRepository>()); });
}

RouteDef userFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        provideUserForm(context);
                        // Set just for an edit with a UserModel payload. Create, and an edit
                        // without one, both give the page an empty optional.
                        std::optional<UserModel> user;
                        if (edit)
                            if (const UserModel *payload = context.state().payloadAs<UserModel>())
                                user = *payload;
                        return new UserFormPage(context.lookup<UserFormCubit>(), context.router(), user);
                    },
                    {}};
}

} // namespace

RouteDef usersRoute()
{
    return RouteDef{paths::users.list(),
                    [](PageContext &context) -> QWidget * {
                        provideUserList(context);
                        return new UserListPage(context.lookup<UserListCubit>(), context.router());
                    },
                    {
                        userFormRoute(paths::segment::create.toString(), false),
                        userFormRoute(paths::segment::idEdit(), true),
                    }};
}

RouteDef settingsRoute()
{
    return RouteDef{paths::settings.toString(),
                    [](PageContext &context) -> QWidget * {
                        // Must come before the page is built, since SettingsPage takes the user
                        // cubit as well as its own.
                        provideUserList(context);
                        ProviderScope *scope = &context.scope();
                        context.provide<SettingsCubit>(
                            [scope] {
                                return std::make_shared<SettingsCubit>(scope->lookup<AppSettingsRepository>(),
                                                                       scope->lookup<ScaleService>());
                            },
                            [](SettingsCubit &cubit) { launch(cubit.loadSettings()); });
                        // C++ leaves the evaluation order of these arguments open, so either cubit
                        // may be made, and its load launched, first. Neither load may count on the
                        // other having started.
                        return new SettingsPage(context.lookup<UserListCubit>(),
                                                context.lookup<SettingsCubit>(), context.router());
                    },
                    {}};
}
