#pragma once
#include "core/widgets/card_content.h"
#include "features/articles/data/models/article_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class ArticleListCubit;
class CardListView;
class EmptyPanel;
class FilterChip;
class QStackedWidget;
class Router;
class SearchField;
class StatePanel;

// What one article's card shows: "12.50 € / Stunde · Sonstiges", and "Inaktiv" for an
// inactive article.
CardSpec articleCard(const ArticleModel &article);

// The article catalogue as the prices page shows it in its "Leistungen" tab: search, category
// chips and the cards, with the list's loading, error and empty faces. Tapping a card opens the
// article's form; a save there reloads the list while it is still shown.
class ArticleListContent : public QWidget
{
    Q_OBJECT
public:
    ArticleListContent(std::shared_ptr<ArticleListCubit> cubit, Router &router, QWidget *parent = nullptr);

    // Opens the form for a new article; reloads after a save. For the page's add button.
    void openNew();

    // The articles on the cards right now, in order.
    const QList<ArticleModel> &visibleArticles() const { return m_visible; }
    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    CardListView *listView() const { return m_list; }
    // "Alle" first, then one per category in declared order.
    QList<FilterChip *> chips() const { return m_chips; }
    bool showsEmpty() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void showVisible();
    void chipClicked(int index);
    void openArticle(int row);
    void openForm(const QString &location, const ArticleModel *article);
    void resetSearch();
    void followTabs();

    std::shared_ptr<ArticleListCubit> m_cubit;
    Router &m_router;
    QString m_query;
    QList<ArticleModel> m_visible;
    StatePanel *m_panel;
    SearchField *m_search;
    QList<FilterChip *> m_chips;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
    QPointer<QStackedWidget> m_tabs;
};
