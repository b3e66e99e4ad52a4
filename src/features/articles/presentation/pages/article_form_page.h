/*
 * Declares a page that has its own form binding and copy of the article but shares the cubit.
 * Saving and rendering are private, driven by the button and the cubit's signal, while form() and
 * saveButton() give access to the two widgets.
 */
#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/articles/data/models/article_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class ArticleFormCubit;
class BusyButton;
class Router;

// The page at /articles/new (no article) and /articles/:id/edit (the article to edit).
class ArticleFormPage : public QWidget
{
    Q_OBJECT
public:
    ArticleFormPage(std::shared_ptr<ArticleFormCubit> cubit, Router &router,
                    std::optional<ArticleModel> article = std::nullopt, QWidget *parent = nullptr);

    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }

private:
    void save();
    void render();

    std::shared_ptr<ArticleFormCubit> m_cubit;
    // A reference, so the router must outlive the page.
    Router &m_router;
    std::optional<ArticleModel> m_article;
    FormBinding<ArticleFormValues> m_binding;
    Form *m_form;
    BusyButton *m_save;
};
