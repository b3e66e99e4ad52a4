#pragma once
#include "core/widgets/card_list_model.h"

#include <QBasicTimer>
#include <QListView>
#include <QPoint>

class CardDelegate;
class CardListModel;
struct CardSpec;

// A scrolling list of cards over a CardListModel, painted by one CardDelegate. A click emits
// tapped(row); holding the press for 500 ms, a right click or the context-menu key emits
// longPressed(row) instead. Return, Enter and Space tap the current row; Delete triggers the
// current card's trailing action (CardSpec::trailingAction), when it has one. Screen readers get
// each card as a list item with the actions "Press" (a tap) and the trailing action by its name.
class CardListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit CardListView(QWidget *parent = nullptr);
    // A list of one card, as tall as the card, for a detail page that scrolls as a whole.
    static CardListView *singleCard(const CardSpec &card, const QString &id);
    // A list as tall as all its cards, for a detail page that scrolls as a whole.
    static CardListView *fixedCards(QList<CardListModel::Row> rows);

    // Free room after the last card, so that a floating button does not cover it when the list is
    // scrolled to its end.
    void setBottomSpace(int pixels);

    // The rows the view shows: fill them with setRows().
    CardListModel *cardModel() const { return m_model; }
    CardDelegate *cardDelegate() const { return m_delegate; }

    // What a click on the row, or on its trailing action, does; for the keyboard and screen readers.
    void tapRow(int row);
    void triggerTrailingAction(int row);

Q_SIGNALS:
    void tapped(int row);
    void longPressed(int row);
    // The trailing action of a card that has one was chosen (keyboard or screen reader).
    void trailingTriggered(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void updateGeometries() override;

private:
    CardListModel *m_model;
    CardDelegate *m_delegate;
    QBasicTimer m_pressTimer;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_longPressFired = false;
    int m_bottomSpace = 0;
};
