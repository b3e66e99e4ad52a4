/*
 * Stacks a search field, filter rows and a card list that gives way to an empty panel. The page
 * filters its own records: it calls setRecords() for the loaded list, then showPlaces() with the
 * places that match, and each card is built when the model first asks for it. Search text and taps
 * travel the other way, as signals. showRows() is the direct way for cards that are already made.
 */
#include "core/widgets/filtered_card_list.h"

#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FilteredCardList::FilteredCardList(Options options, QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_topBox = new QWidget;
    m_top = new QVBoxLayout(m_topBox);
    m_top->setContentsMargins(16, 16, 16, 8);
    m_top->setSpacing(8);
    m_search = new SearchField(options.searchHint);
    m_top->addWidget(m_search);
    m_column->addWidget(m_topBox);

    m_faces = new QStackedWidget;
    m_list = new CardListView;
    if (!options.listName.isEmpty())
        m_list->setAccessibleName(options.listName);
    if (options.bottomSpace > 0)
        m_list->setBottomSpace(options.bottomSpace);
    // The stack's page is the wrapper when there is one, so showFace() has to switch to m_listFace
    // and not to m_list.
    m_listFace = options.narrow ? static_cast<QWidget *>(new NarrowBody(m_list)) : m_list;
    m_faces->addWidget(m_listFace);
    m_empty = new EmptyPanel(options.emptyIcon, options.emptyText);
    m_faces->addWidget(m_empty);
    if (options.ownFaces) {
        m_panel = new StatePanel(m_faces);
        m_column->addWidget(m_panel, 1);
    } else {
        m_column->addWidget(m_faces, 1);
    }

    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        Q_EMIT queryChanged(query);
    });
    connect(m_list, &CardListView::tapped, this, &FilteredCardList::tapped);
}

void FilteredCardList::addToTop(QWidget *row)
{
    m_top->addWidget(row);
}

// The box comes back without a parent, so the caller has to place it or own it. m_search and m_top
// still point into it and are usable only while it lives.
QWidget *FilteredCardList::takeTop()
{
    m_column->removeWidget(m_topBox);
    m_topBox->setParent(nullptr);
    return m_topBox;
}

void FilteredCardList::addBelowTop(QWidget *row)
{
    // The faces are the column's last item, so count() - 1 puts a row just above them, after the
    // rows added earlier. With only top box and faces, count() is 2 and the row goes to index 1.
    m_column->insertWidget(m_column->count() - 1, row);
}

void FilteredCardList::addChipStrip(const QList<FilterChip *> &chips)
{
    auto *strip = new QWidget;
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(8);
    for (FilterChip *chip : chips)
        line->addWidget(chip);
    line->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // A throwaway chip is measured, so the height does not depend on the chips handed in, even if
    // there are none.
    scroll->setFixedHeight(FilterChip(u"Alle"_s).sizeHint().height() + 24);
    addBelowTop(scroll);
}

void FilteredCardList::clearSearch()
{
    m_search->clear();
    // Emptied here as well, so query() is empty on return whether or not the field has reported
    // the change.
    m_query.clear();
}

void FilteredCardList::showRows(QList<CardListModel::Row> rows)
{
    // Has to be read before the rows are moved away.
    const bool empty = rows.isEmpty();
    m_list->cardModel()->setRows(std::move(rows));
    showFace(empty);
}

// The address can stand for the list because m_records shares its data: the buffer cannot be
// reused for another list meanwhile, and a page that changes its own list detaches to a new
// address. Null data never counts as kept.
bool FilteredCardList::keepsCards(const void *records, qsizetype size) const
{
    return m_recordsData && records == m_recordsData && size == m_cards.size();
}

void FilteredCardList::keepCards(bool same, qsizetype size, std::function<CardSpec(qsizetype)> makeCard)
{
    // Replaced even when the cards are kept, as places not built yet are made with the new
    // function.
    m_makeCard = std::move(makeCard);
    if (same)
        return;
    // Clearing first matters: resize() alone would leave old cards in the places that remain.
    m_cards.clear();
    m_cards.resize(size);
}

// The place must lie within the list last given to setRecords(). The reference points into m_cards
// and ends when the cache is rebuilt.
const CardSpec &FilteredCardList::cardOf(qsizetype place)
{
    auto &card = m_cards[place];
    if (!card)
        card = m_makeCard(place);
    return *card;
}

void FilteredCardList::showPlaces(QList<qsizetype> places, QList<QVariant> ids)
{
    // Set before the model gets its rows, because the callback reads m_places. Places and ids run
    // in parallel: with places 4 and 9, row 1 shows card 9.
    m_places = std::move(places);
    // the cards of the shown records are made as the list asks for them
    m_list->cardModel()->setLazyRows(std::move(ids), [this](int row) { return cardOf(m_places.at(row)); });
    showFace(m_places.isEmpty());
}

void FilteredCardList::showFace(bool empty)
{
    m_faces->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_listFace);
}

bool FilteredCardList::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}
