/*
 * Turns the form's typed values into a request body and runs the create or update call through
 * guardedRun, which is given the loading, success and error states to report with. The two methods
 * differ in the repository call alone.
 */
#include "features/articles/presentation/cubits/article_form_cubit.h"

#include "features/articles/data/repositories/article_repository.h"

ArticleFormCubit::ArticleFormCubit(std::shared_ptr<ArticleRepository> repository)
    : Cubit<ArticleFormState>(ArticleFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ArticleFormCubit::createArticle(ArticleFormValues values)
{
    return guardedRun<ArticleFormLoading, ArticleFormSuccess, ArticleFormError>(
        m_repository->create(articleFormBody(values)));
}

QCoro::Task<> ArticleFormCubit::updateArticle(QString id, ArticleFormValues values)
{
    return guardedRun<ArticleFormLoading, ArticleFormSuccess, ArticleFormError>(
        m_repository->update(std::move(id), articleFormBody(values)));
}
