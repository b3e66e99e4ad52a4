/*
 * Shows the article catalogue with a search field, category chips and a card list. Two filters
 * apply: the category lives in the cubit's state and the search text in m_query, and showVisible
 * combines them into m_visible and the list's rows. Two stacks choose what is seen: m_panel
 * switches between loading, error and content, and m_faces inside the content switches between the
 * list and the empty notice. Taps go to the cubit or the router, and state changes come back
 * through render.
 */
#include "features/articles/presentation/widgets/article_list_content.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/articles/presentation/cubits/article_list_cubit.h"
#include "features/shared/routes/paths.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
const QString articleIcon = u"inventory_2"_s;
constexpr int kFabRoom = 88; // the page's add button floats over the list's end
} // namespace

// An inactive article is still given a card, but with a muted title, another avatar tint and a
// chip that says so.
CardSpec articleCard(const ArticleModel &article)
{
    const auto &scheme = AppTheme::scheme();
    CardSpec card;
    card.avatarIcon = articleIcon;
    card.avatarTint = article.isActive ? scheme.primary : scheme.onSurfaceVariant;
    card.title = article.name;
    card.mutedTitle = !article.isActive;
    card.subtitles = {formatTwoDecimals(article.unitPriceNet) + u" € / "_s + article.unitName + u" · "_s +
                      displayName(article.category)};
    if (!article.isActive)
        card.chips = {CardChip{u"Inaktiv"_s, scheme.surfaceContainerHighest, scheme.onSurfaceVariant}};
    return card;
}

ArticleListContent::ArticleListContent(std::shared_ptr<ArticleListCubit> cubit, Router &router,
                                       QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Leistungen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 0);
    bodyLayout->setSpacing(8);

    m_search = new SearchField(u"Artikel suchen..."_s);
    bodyLayout->addWidget(m_search);

    auto *chipStrip = new QWidget;
    auto *chipLayout = new QHBoxLayout(chipStrip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);
    // Chip 0 stands for no filter, and chip i for the category at position i - 1. render and
    // chipClicked both rely on this offset.
    m_chips.append(new FilterChip(u"Alle"_s));
    for (ArticleCategory category : enumValues<ArticleCategory>())
        m_chips.append(new FilterChip(displayName(category)));
    for (int i = 0; i < m_chips.size(); ++i) {
        chipLayout->addWidget(m_chips.at(i));
        // setChecked does not emit clicked, so render can set the chips without starting another
        // filter change.
        connect(m_chips.at(i), &QPushButton::clicked, this, [this, i] { chipClicked(i); });
    }
    chipLayout->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chipStrip);
    chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 16);
    bodyLayout->addWidget(chipScroll);

    m_faces = new QStackedWidget;
    m_list = new CardListView;
    m_faces->addWidget(m_list);
    m_empty = new EmptyPanel(articleIcon, u"Keine Artikel vorhanden"_s);
    m_faces->addWidget(m_empty);
    bodyLayout->addWidget(m_faces, 1);
    bodyLayout->addSpacing(kFabRoom);

    // The search field and chips are inside the content face, so they are hidden while loading or
    // on an error.
    m_panel = new StatePanel(new NarrowBody(body));
    m_panel->setOnRetry([this] { launch(m_cubit->loadArticles()); });
    layout->addWidget(m_panel);

    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showVisible();
    });
    connect(m_list, &CardListView::tapped, this, &ArticleListContent::openArticle);
    connect(m_cubit.get(), &CubitBase::changed, this, &ArticleListContent::render);
    render();
}

bool ArticleListContent::showsEmpty() const
{
    // Both stacks are checked because m_faces keeps its last choice while loading or an error
    // covers it.
    return m_panel->face() == StatePanel::Face::Content && m_faces->currentWidget() == m_empty;
}

void ArticleListContent::render()
{
    const auto &state = m_cubit->state();
    if (const auto *loaded = std::get_if<ArticleListLoaded>(&state)) {
        // A category with index 2 checks chip 3; without a category chip 0 is checked.
        const int selected = loaded->selectedCategory ? enumIndex(*loaded->selectedCategory) + 1 : 0;
        for (int i = 0; i < m_chips.size(); ++i)
            m_chips.at(i)->setChecked(i == selected);
        showVisible();
        m_panel->showContent();
        return;
    }
    // Whatever replaces the list starts it afresh: the search is gone when it comes back.
    resetSearch();
    if (std::holds_alternative<ArticleListLoading>(state))
        m_panel->showLoading();
    else if (const auto *error = std::get_if<ArticleListError>(&state))
        m_panel->showError(error->message);
    else
        m_panel->showLoading(); // the route starts the first load at once
}

void ArticleListContent::showVisible()
{
    const auto *loaded = std::get_if<ArticleListLoaded>(&m_cubit->state());
    // The category filter runs first and the search then works on what it kept, still in the
    // loaded order.
    m_visible = loaded ? searchArticles(loaded->filteredArticles(), m_query) : QList<ArticleModel>{};
    QList<CardListModel::Row> rows;
    rows.reserve(m_visible.size());
    for (const auto &article : std::as_const(m_visible))
        rows.append({article.id, articleCard(article)});
    // The rows are built in the order of m_visible, so openArticle can use a tapped row number as
    // an index into it.
    m_list->cardModel()->setRows(std::move(rows));
    // A search or category without matches also ends at the empty notice, not just an empty
    // catalogue.
    m_faces->setCurrentWidget(m_visible.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

void ArticleListContent::chipClicked(int index)
{
    const auto *loaded = std::get_if<ArticleListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    std::optional<ArticleCategory> category;
    if (index > 0) {
        const ArticleCategory tapped = enumValues<ArticleCategory>().at(index - 1);
        if (loaded->selectedCategory != tapped)
            category = tapped; // a second tap on the chosen one clears the filter
    }
    m_cubit->filterByCategory(category);
    render(); // an unchanged state emits nothing, but the tapped chip toggled itself
}

void ArticleListContent::openArticle(int row)
{
    if (row < 0 || row >= m_visible.size())
        return;
    // A copy, so the pointer given to openForm stays valid even if m_visible is rebuilt meanwhile.
    const ArticleModel article = m_visible.at(row);
    openForm(paths::articles.edit(article.id), &article);
}

void ArticleListContent::openNew()
{
    openForm(paths::articles.create(), nullptr);
}

void ArticleListContent::openForm(const QString &location, const ArticleModel *article)
{
    // An existing article travels to the form inside a std::any; a new one sends an empty
    // std::any. The reload callback holds the cubit, not this widget, so it does not use the
    // widget after its end.
    pushThenReload(m_router, this, location, article ? std::any(*article) : std::any(), ReloadAfter::Save,
                   [cubit = m_cubit] { launch(cubit->loadArticles()); });
}

void ArticleListContent::resetSearch()
{
    // With nothing to clear, the rows are not rebuilt.
    if (m_search->text().isEmpty() && m_query.isEmpty())
        return;
    m_search->clear(); // emits queryChanged, which empties m_query
    m_query.clear();
}

void ArticleListContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looked up on showing, since the constructor may run before the widget has been placed in its
    // tabs. Later shows repeat the search until a stack is found.
    followTabs();
}

void ArticleListContent::followTabs()
{
    // Inside a tab page the list starts afresh whenever another tab was shown in between. The
    // tabs are the nearest stack above: a tab widget's own, or the one a page puts under its tab bar.
    if (m_tabs)
        return;
    // The walk starts at the parent and goes up, so m_panel and m_faces, which are stacks too but
    // lie below this widget, are not met.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *tabs = qobject_cast<QStackedWidget *>(up)) {
            m_tabs = tabs;
            connect(tabs, &QStackedWidget::currentChanged, this, [this] {
                QWidget *current = m_tabs->currentWidget();
                // The tab's page may be this widget itself or a wrapper around it; in both cases
                // the search is kept.
                if (current != this && !(current && current->isAncestorOf(this)))
                    resetSearch();
            });
            return;
        }
    }
}
