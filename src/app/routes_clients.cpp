/*
 * Builds the route tree for clients: a list with a create form and a detail page under it, and an
 * edit form under the detail. A page builder first registers its cubits with provide, then hands
 * them to the new page through lookup, which is when a cubit is made and its first load, if it has
 * one, is launched. Records travel between pages as the route state's payload, and the builders
 * copy it before use.
 */
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/clients/presentation/cubits/client_detail_cubit.h"
#include "features/clients/presentation/cubits/client_form_cubit.h"
#include "features/clients/presentation/cubits/client_list_cubit.h"
#include "features/clients/presentation/pages/client_detail_page.h"
#include "features/clients/presentation/pages/client_form_page.h"
#include "features/clients/presentation/pages/client_list_page.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// Registers the form's cubit without a first action, so looking it up starts no load. The factory
// keeps the scope pointer and resolves the repository when it runs, so the scope must still exist
// then.
void provideClientForm(PageContext &context)
{
    ProviderScope *scope = &context.scope();
    context.provide<ClientFormCubit>(
        [scope] { return std::make_shared<ClientFormCubit>(scope->lookup<ClientRepository>()); });
}

RouteDef clientFormRoute(QString path, bool edit, QList<RouteDef> children = {})
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        provideClientForm(context);
                        // Stays empty for create, and also for an edit opened without a
                        // ClientModel payload: the page then gets the same nullopt as for a new
                        // client.
                        std::optional<ClientModel> client;
                        if (edit)
                            if (const ClientModel *payload = context.state().payloadAs<ClientModel>())
                                client = *payload;
                        return new ClientFormPage(context.lookup<ClientFormCubit>(), context.router(),
                                                  client);
                    },
                    std::move(children)};
}

QWidget *clientDetail(PageContext &context)
{
    const ClientModel *payload = context.state().payloadAs<ClientModel>();
    const ClientModel client = payload ? *payload : ClientModel{};
    ProviderScope *scope = &context.scope();
    // Not loaded: it serves the page's delete only, and is made when the page first deletes.
    context.provide<ClientListCubit>(
        [scope] { return std::make_shared<ClientListCubit>(scope->lookup<ClientRepository>()); });
    // The callback holds its own copy of the id, as it runs when the cubit is made. Without a
    // payload this is a default ClientModel's id, and the load is launched all the same.
    const QString clientId = client.id;
    context.provide<ClientDetailCubit>(
        [scope] { return std::make_shared<ClientDetailCubit>(scope->lookup<ConstructionSiteRepository>()); },
        [clientId](ClientDetailCubit &cubit) { launch(cubit.loadConstructionSites(clientId)); });
    return new ClientDetailPage(
        client, context.lookup<ClientDetailCubit>(), [scope] { return scope->lookup<ClientListCubit>(); },
        context.router());
}

} // namespace

RouteDef clientsRoute()
{
    return RouteDef{
        paths::clients.list(),
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            context.provide<ClientListCubit>(
                [scope] { return std::make_shared<ClientListCubit>(scope->lookup<ClientRepository>()); },
                [](ClientListCubit &cubit) { launch(cubit.loadClients()); });
            return new ClientListPage(context.lookup<ClientListCubit>(), context.router());
        },
        {
            clientFormRoute(paths::segment::create.toString(), false),
            RouteDef{paths::segment::id.toString(),
                     clientDetail,
                     {clientFormRoute(paths::segment::edit.toString(), true)}},
        }};
}
