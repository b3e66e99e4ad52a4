/*
 * Puts pricing and articles on one list page and adds create and edit forms for locations, trucks
 * and bulk goods. The list builder registers two cubits with their own loads and embeds the
 * article widget in the pricing page, which also gets a function to reload the articles. The forms
 * come from one template, instantiated with a page, a cubit and a model that belong together.
 * There is no detail route: the six form routes sit directly under the list.
 */
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/articles/presentation/cubits/article_list_cubit.h"
#include "features/articles/presentation/widgets/article_list_content.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"
#include "features/pricing/presentation/cubits/location_price_form_cubit.h"
#include "features/pricing/presentation/cubits/pricing_list_cubit.h"
#include "features/pricing/presentation/cubits/truck_config_form_cubit.h"
#include "features/pricing/presentation/pages/bulk_goods_form_page.h"
#include "features/pricing/presentation/pages/location_price_form_page.h"
#include "features/pricing/presentation/pages/pricing_list_page.h"
#include "features/pricing/presentation/pages/truck_config_form_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

// A form cubit over the shared PricingRepository; nothing is loaded at first.
template <class C> void provideForm(PageContext &context)
{
    ProviderScope *scope = &context.scope();
    // C must be constructible from the result of this one repository lookup; a cubit that needs
    // further repositories cannot go through this helper.
    context.provide<C>([scope] { return std::make_shared<C>(scope->lookup<PricingRepository>()); });
}

// The route of a price form: `new` builds it without a record, an edit route with the payload's.
template <class Page, class Cubit, class Model> RouteDef formRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        provideForm<Cubit>(context);
                        // An edit route asks for its own Model: the one for trucks looks for a
                        // TruckConfigurationModel. If payloadAs yields null, record stays empty
                        // and the page is built as for create.
                        std::optional<Model> record;
                        if (edit)
                            if (const Model *payload = context.state().payloadAs<Model>())
                                record = *payload;
                        return new Page(context.lookup<Cubit>(), context.router(), record);
                    },
                    {}};
}

} // namespace

RouteDef pricingRoute()
{
    return RouteDef{
        paths::pricing.toString(),
        [](PageContext &context) -> QWidget * {
            ProviderScope *scope = &context.scope();
            context.provide<PricingListCubit>(
                [scope] { return std::make_shared<PricingListCubit>(scope->lookup<PricingRepository>()); },
                [](PricingListCubit &cubit) { launch(cubit.load()); });
            context.provide<ArticleListCubit>(
                [scope] { return std::make_shared<ArticleListCubit>(scope->lookup<ArticleRepository>()); },
                [](ArticleListCubit &cubit) { launch(cubit.loadArticles()); });
            // This lookup makes the article cubit and launches loadArticles, so the articles start
            // before the pricing cubit, which is made further down as the page is constructed.
            auto articleCubit = context.lookup<ArticleListCubit>();
            auto *articles = new ArticleListContent(articleCubit, context.router());
            // The reload function must not keep the cubit alive, so it holds a weak pointer. Once
            // the last shared owner is gone, lock gives null and a reload does nothing.
            std::weak_ptr<ArticleListCubit> weak = articleCubit;
            auto reloadArticles = [weak] {
                if (auto cubit = weak.lock())
                    launch(cubit->loadArticles());
            };
            return new PricingListPage(context.lookup<PricingListCubit>(), context.router(), articles,
                                       reloadArticles);
        },
        {
            formRoute<LocationPriceFormPage, LocationPriceFormCubit, LocationPriceModel>(
                paths::segment::createIn(paths::pricing_group::locations), false),
            formRoute<LocationPriceFormPage, LocationPriceFormCubit, LocationPriceModel>(
                paths::segment::editIn(paths::pricing_group::locations), true),
            formRoute<TruckConfigFormPage, TruckConfigFormCubit, TruckConfigurationModel>(
                paths::segment::createIn(paths::pricing_group::trucks), false),
            formRoute<TruckConfigFormPage, TruckConfigFormCubit, TruckConfigurationModel>(
                paths::segment::editIn(paths::pricing_group::trucks), true),
            formRoute<BulkGoodsFormPage, BulkGoodsFormCubit, BulkGoodsPriceModel>(
                paths::segment::createIn(paths::pricing_group::bulkGoods), false),
            formRoute<BulkGoodsFormPage, BulkGoodsFormCubit, BulkGoodsPriceModel>(
                paths::segment::editIn(paths::pricing_group::bulkGoods), true),
        }};
}
