/*
 * Sets up the construction site pages: list, create form, detail and edit form. List and detail
 * share one helper that registers the list cubit and differ in whether it loads; the two forms
 * share another and differ in whether the payload is read. In a builder the provide call must come
 * before the matching lookup, since lookup runs the registered factory. The pages also receive the
 * map settings of the build.
 */
#include "app/routes.h"

#include "core/map/map_settings.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "features/construction_sites/presentation/pages/construction_site_detail_page.h"
#include "features/construction_sites/presentation/pages/construction_site_form_page.h"
#include "features/construction_sites/presentation/pages/construction_site_list_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// loaded: the list page's cubit loads at once; the detail page's stays unloaded, for its delete.
void provideSiteList(PageContext &context, bool loaded)
{
    ProviderScope *scope = &context.scope();
    // An empty std::function stands for no first action: with loaded false it is passed on as it
    // is, so the detail page's lookup makes the cubit without calling loadSites.
    std::function<void(ConstructionSiteListCubit &)> first;
    if (loaded)
        first = [](ConstructionSiteListCubit &cubit) { launch(cubit.loadSites()); };
    context.provide<ConstructionSiteListCubit>(
        [scope] {
            return std::make_shared<ConstructionSiteListCubit>(scope->lookup<ConstructionSiteRepository>());
        },
        std::move(first));
}

RouteDef siteFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        // Create and edit both launch loadData as the lookup below makes the
                        // cubit, which is before the page's constructor body runs.
                        context.provide<ConstructionSiteFormCubit>(
                            [scope] {
                                return std::make_shared<ConstructionSiteFormCubit>(
                                    scope->lookup<ConstructionSiteRepository>());
                            },
                            [](ConstructionSiteFormCubit &cubit) { launch(cubit.loadData()); });
                        // Three cases, one page: create leaves this empty, edit with a payload
                        // copies the site in, and edit without one falls back to empty like
                        // create.
                        std::optional<ConstructionSiteModel> site;
                        if (edit)
                            if (const auto *payload = context.state().payloadAs<ConstructionSiteModel>())
                                site = *payload;
                        return new ConstructionSiteFormPage(context.lookup<ConstructionSiteFormCubit>(),
                                                            context.router(), site, MapSettings::fromBuild());
                    },
                    {}};
}

} // namespace

RouteDef constructionSitesRoute()
{
    return RouteDef{
        paths::constructionSites.list(),
        [](PageContext &context) -> QWidget * {
            provideSiteList(context, true);
            return new ConstructionSiteListPage(context.lookup<ConstructionSiteListCubit>(), context.router(),
                                                MapSettings::fromBuild());
        },
        {
            siteFormRoute(paths::segment::create.toString(), false),
            RouteDef{paths::segment::id.toString(),
                     [](PageContext &context) -> QWidget * {
                         provideSiteList(context, false);
                         // A default site is used when the route was entered without a payload, so
                         // the page is built either way. The local copy can be moved into the page
                         // since no other argument reads it.
                         ConstructionSiteModel site;
                         if (const auto *payload = context.state().payloadAs<ConstructionSiteModel>())
                             site = *payload;
                         return new ConstructionSiteDetailPage(std::move(site),
                                                               context.lookup<ConstructionSiteListCubit>(),
                                                               context.router(), MapSettings::fromBuild());
                     },
                     {siteFormRoute(paths::segment::edit.toString(), true)}},
        }};
}
