#pragma once
#include "core/widgets/card_list_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

class CardListView;
class EmptyPanel;
class FilterChip;
class QStackedWidget;
class QVBoxLayout;
class SearchField;
class StatePanel;

// A list of records as cards under a search field and the page's filter rows, with the face for
// "nothing found". The page keeps its records and filter; it hands over what is to be shown and
// hears of the search text and of taps (by row of what it showed).
class FilteredCardList : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        QString searchHint;
        QString listName; // the card list's accessible name; none when empty
        QString emptyIcon;
        QString emptyText;
        bool narrow = true; // the cards in a column of at most 800 px
        int bottomSpace = 0;
        bool ownFaces = false; // loading and error faces of its own around the list, see panel()
    };

    explicit FilteredCardList(Options options, QWidget *parent = nullptr);

    // A filter row in the top box, under the search field and the rows before it, 8 px apart.
    void addToTop(QWidget *row);
    // A row under the top box, above the cards.
    void addBelowTop(QWidget *row);
    // One line of chips under the top box that scrolls sideways when the window is narrow.
    void addChipStrip(const QList<FilterChip *> &chips);

    // For a page whose search filters more views than the list: the search and the rows of the
    // top box, taken out to stand above all of them.
    QWidget *takeTop();

    SearchField *searchField() const { return m_search; }
    CardListView *listView() const { return m_list; }
    // With ownFaces: the faces around the list (the search and the filter rows stay above them).
    StatePanel *panel() const { return m_panel; }
    const QString &query() const { return m_query; }
    // Back to an empty search, as a fresh list starts.
    void clearSearch();

    // Shows these cards, or the empty face when there are none.
    void showRows(QList<CardListModel::Row> rows);

    // The cards of one loaded list, each made once when first shown: a filter change or a
    // keystroke reuses them. The cache is kept when the same list (same data, same length) comes
    // again, as a filter change hands it; makeCard gets a place in that list. True when the
    // cards were kept.
    template <class T> bool setRecords(const QList<T> &records, std::function<CardSpec(qsizetype)> makeCard)
    {
        const bool same = keepsCards(records.constData(), records.size());
        m_records = records; // holds the data alive, so that its address stays its own
        m_recordsData = records.constData();
        keepCards(same, records.size(), std::move(makeCard));
        return same;
    }
    // Shows the records at these places of the loaded list, with their ids.
    void showPlaces(QList<qsizetype> places, QList<QVariant> ids);
    // The places shown, in list order.
    const QList<qsizetype> &shownPlaces() const { return m_places; }

    bool showsEmpty() const;

Q_SIGNALS:
    // The search text changed; query() already holds it.
    void queryChanged(const QString &query);
    void tapped(int row);

private:
    bool keepsCards(const void *records, qsizetype size) const;
    void keepCards(bool same, qsizetype size, std::function<CardSpec(qsizetype)> makeCard);
    const CardSpec &cardOf(qsizetype place);
    void showFace(bool empty);

    QString m_query;
    QVBoxLayout *m_column;
    QWidget *m_topBox;
    QVBoxLayout *m_top;
    SearchField *m_search;
    QStackedWidget *m_faces;
    QWidget *m_listFace;
    CardListView *m_list;
    EmptyPanel *m_empty;
    StatePanel *m_panel = nullptr;
    std::any m_records;
    const void *m_recordsData = nullptr;
    std::function<CardSpec(qsizetype)> m_makeCard;
    QList<std::optional<CardSpec>> m_cards;
    QList<qsizetype> m_places;
};
