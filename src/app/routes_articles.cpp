/*
 * Supplies the two article form routes, new and edit, from one builder that differs only in path
 * and in whether a record is taken from the navigation state. On opening, the form's cubit is
 * registered with the page context first and then looked up for the page.
 */
#include "app/routes.h"

#include "core/router/page_context.h"
#include "core/router/router.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/articles/presentation/cubits/article_form_cubit.h"
#include "features/articles/presentation/pages/article_form_page.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

namespace
{

RouteDef articleFormRoute(QString path, bool edit)
{
    return RouteDef{std::move(path),
                    [edit](PageContext &context) -> QWidget * {
                        ProviderScope *scope = &context.scope();
                        context.provide<ArticleFormCubit>([scope] {
                            return std::make_shared<ArticleFormCubit>(scope->lookup<ArticleRepository>());
                        });
                        std::optional<ArticleModel> article;
                        // Only the edit route reads the payload. If it carries no ArticleModel,
                        // the page receives an empty optional, just as for a new article.
                        if (edit)
                            if (const ArticleModel *payload = context.state().payloadAs<ArticleModel>())
                                article = *payload;
                        return new ArticleFormPage(context.lookup<ArticleFormCubit>(), context.router(),
                                                   article);
                    },
                    {}};
}

} // namespace

RouteDef articleNewRoute()
{
    // Both routes have no children and take their complete pattern from paths::articles.
    return articleFormRoute(paths::articles.create(), false);
}

RouteDef articleEditRoute()
{
    return articleFormRoute(paths::articles.editPattern(), true);
}
