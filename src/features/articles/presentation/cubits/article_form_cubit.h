/*
 * Defines the four states of a save and the cubit that holds one of them. They form one variant,
 * so a page can pick its display from the type alone. Success carries no article, while an error
 * carries its message.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/articles/data/models/article_model.h"

#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class ArticleRepository;

struct ArticleFormInitial {
    // Without fields, two values of this type are equal, so comparing such states comes down to
    // which type the variant holds.
    bool operator==(const ArticleFormInitial &) const = default;
};
struct ArticleFormLoading {
    bool operator==(const ArticleFormLoading &) const = default;
};
struct ArticleFormSuccess {
    bool operator==(const ArticleFormSuccess &) const = default;
};
struct ArticleFormError {
    QString message;
    bool operator==(const ArticleFormError &) const = default;
};

using ArticleFormState =
    std::variant<ArticleFormInitial, ArticleFormLoading, ArticleFormSuccess, ArticleFormError>;

// Saving one article from the form.
class ArticleFormCubit : public Cubit<ArticleFormState>
{
    Q_OBJECT
public:
    explicit ArticleFormCubit(std::shared_ptr<ArticleRepository> repository);

    QCoro::Task<> createArticle(ArticleFormValues values);
    QCoro::Task<> updateArticle(QString id, ArticleFormValues values);

private:
    std::shared_ptr<ArticleRepository> m_repository;
};
