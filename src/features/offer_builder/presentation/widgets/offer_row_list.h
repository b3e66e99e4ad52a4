#pragma once
#include "core/widgets/drag_grip.h"
#include "features/offer_builder/domain/offer_document.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

class ExpansionTile;
class OfferBuilderCubit;
class OfferRowList;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextFormField;

// The rows' grip is the shared one.
using OfferRowGrip = DragGrip;

// One row of the offer as a card. Kept while its row exists; a change of the row or of its
// neighbours rewrites only the texts that differ.
class OfferRowCard : public QFrame
{
    Q_OBJECT
public:
    struct View {
        OfferEntry row;
        bool first = false;
        bool last = false;
        bool locked = false;
        double subtotal = 0; // sections only

        bool operator==(const View &) const = default;
    };

    OfferRowCard(OfferRowList *list, QWidget *parent = nullptr);

    void present(const View &view);
    const View &view() const { return m_view; }
    QString rowId() const { return m_view.row.id; }

    OfferRowGrip *grip() const { return m_grip; }
    QLabel *textLabel() const { return m_text; }
    QToolButton *menuButton() const { return m_menuButton; }
    // The entries the menu shows now, top to bottom.
    QStringList menuEntries() const;
    // Runs the menu entry of that text, as a choice in the open menu does.
    bool choose(const QString &entry);
    TextFormField *quantityField() const { return m_quantity; }
    QLabel *priceLabel() const { return m_price; }
    QLabel *netLabel() const { return m_net; }
    QLabel *optionalLabel() const { return m_optional; }
    QLabel *measurementsLabel() const { return m_measurements; }
    QLabel *subtotalLabel() const { return m_subtotal; }

private:
    void fillMenu();
    void quantityEdited();

    OfferRowList *m_list;
    View m_view;
    bool m_shown = false;
    bool m_writing = false;
    OfferRowGrip *m_grip;
    QLabel *m_text;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    QWidget *m_positionPart;
    TextFormField *m_quantity;
    QLabel *m_price;
    QLabel *m_net;
    QLabel *m_optional;
    QLabel *m_measurements;
    QLabel *m_subtotal;
};

// The offer's rows as cards in document order with the section subtotals, the buttons for new
// rows, a prompt while there are none and the internal costing summary. Changes go through the
// holder; the page calls rebuild() whenever the holder changes. Rows keep their cards across
// rebuilds, so an edit repaints what it changed and not the whole list. Alt+Up and Alt+Down move
// the row that holds the keyboard focus.
class OfferRowList : public QWidget
{
    Q_OBJECT
public:
    explicit OfferRowList(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent = nullptr);

    void rebuild();

    OfferBuilderCubit &cubit() const { return *m_cubit; }
    // The cards in document order.
    QList<OfferRowCard *> cards() const;
    OfferRowCard *card(const QString &rowId) const { return m_cards.value(rowId); }
    QWidget *emptyPrompt() const { return m_empty; }
    QWidget *newRowButtons() const { return m_newRows; }
    ExpansionTile *profitSummary() const { return m_profit; }
    QLabel *costsLabel() const { return m_costs; }
    QLabel *profitLabel() const { return m_gain; }

    void edit(const QString &rowId);
    // Moves the row by steps places (negative: up).
    void move(const QString &rowId, int steps);

Q_SIGNALS:
    // The empty-state button: the page opens its catalogue.
    void catalogueRequested();

private:
    friend class OfferRowCard;
    void startDrag(OfferRowCard *card);
    void dragTo(QPoint globalPos);
    void drop(QPoint globalPos);
    void endDrag();
    int dropSlot(QPoint globalPos) const;
    QList<QWidget *> orderedCards() const;
    void moveFocused(int steps);
    void showProfit();

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    QWidget *m_empty;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, OfferRowCard *> m_cards;
    QStringList m_order;
    QWidget *m_newRows;
    ExpansionTile *m_profit;
    QLabel *m_costs;
    QLabel *m_gainTitle;
    QLabel *m_gain;
    QFrame *m_dropMarker;
    OfferRowCard *m_dragged = nullptr;
};
