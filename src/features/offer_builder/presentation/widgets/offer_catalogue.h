#pragma once
// The catalogue beside the offer builder's rows: text blocks, templates and articles of the
// builder's catalogue, searched and filtered, each taken into the offer with one tap.
#include "features/offer_builder/data/models/offer_catalogue_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class DropdownFormField;
class OfferBuilderCubit;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SearchField;
class SegmentedButton;

// What a tab lists.
using OfferCatalogueItem = std::variant<OfferBlockModel, OfferTemplateModel, CatalogueArticle>;

// One shown entry of the catalogue: the item and what its tile shows.
struct OfferCatalogueEntry {
    OfferCatalogueItem item;
    QString favouriteKey; // catalogueSource of the item
    QString title;
    QString subtitle;
    bool favourite = false;
};

// What the panel filters by; the tab is one of "blocks", "templates", "articles".
struct OfferCatalogueFilter {
    QString tab = QStringLiteral("blocks");
    QString search;
    QString category; // empty: every category
    bool favouritesOnly = false;
};

// The tab's entries before category, favourites and search: on the blocks tab only the released
// ones (active and reviewed).
QList<OfferCatalogueItem> offerCatalogueSource(const OfferBuilderCubit &cubit, const QString &tab);
// The non-empty categories of the tab's entries, sorted.
QStringList offerCatalogueCategories(const OfferBuilderCubit &cubit, const QString &tab);
// The entries shown for the filter, in catalogue order.
QList<OfferCatalogueEntry> offerCatalogueEntries(const OfferBuilderCubit &cubit,
                                                 const OfferCatalogueFilter &filter);
// Blocks, active or not, that still wait for review.
int offerUnreviewedBlocks(const OfferBuilderCubit &cubit);

class OfferCataloguePanel : public QWidget
{
    Q_OBJECT
public:
    explicit OfferCataloguePanel(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent = nullptr);

    // Redraws from the builder's state; also done on every change of the state holder.
    void rebuild();

    const OfferCatalogueFilter &filter() const { return m_filter; }
    QList<OfferCatalogueEntry> shownEntries() const { return m_shown; }
    // The entry's tile, found by its title; null when it is not shown.
    QWidget *tileOf(const QString &title) const;
    void choose(const OfferCatalogueEntry &entry);

private:
    void chooseTab(int index);
    void refreshCategories();
    void refreshList();
    QWidget *makeTile(const OfferCatalogueEntry &entry, bool locked);
    QCoro::Task<> toggleFavourite(QString key);

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    OfferCatalogueFilter m_filter;
    SearchField *m_search;
    SegmentedButton *m_tabs;
    QVBoxLayout *m_categoryHost;
    DropdownFormField *m_category = nullptr;
    QStringList m_categoryChoices;
    QToolButton *m_favouritesOnly;
    QPushButton *m_review;
    QScrollArea *m_scroll;
    QWidget *m_listBody = nullptr;
    QLabel *m_empty;
    QLabel *m_foot;
    QList<OfferCatalogueEntry> m_shown;
    QStringList m_shownSignature;
    bool m_shownLocked = false;
};
