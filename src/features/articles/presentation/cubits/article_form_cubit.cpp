#include "features/articles/presentation/cubits/article_form_cubit.h"

#include "features/articles/data/repositories/article_repository.h"

ArticleFormCubit::ArticleFormCubit(std::shared_ptr<ArticleRepository> repository)
    : Cubit<ArticleFormState>(ArticleFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ArticleFormCubit::createArticle(QJsonObject body)
{
    const auto self = shared_from_this();
    setState(ArticleFormLoading{});
    try {
        co_await m_repository->create(std::move(body));
        setState(ArticleFormSuccess{});
    } catch (const std::exception &error) {
        setState(ArticleFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> ArticleFormCubit::updateArticle(QString id, QJsonObject body)
{
    const auto self = shared_from_this();
    setState(ArticleFormLoading{});
    try {
        co_await m_repository->update(std::move(id), std::move(body));
        setState(ArticleFormSuccess{});
    } catch (const std::exception &error) {
        setState(ArticleFormError{QString::fromUtf8(error.what())});
    }
}
