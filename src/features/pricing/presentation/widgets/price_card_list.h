#pragma once
#include "core/widgets/card_list_view.h"

// A card list whose cards end with a delete icon (tooltip "Löschen"): a click on the icon asks
// for deletion instead of opening the card. Delete on the focused card, the context-menu key, a
// long press and a screen reader's "Löschen" action ask as well.
class PriceCardList : public CardListView
{
    Q_OBJECT
public:
    explicit PriceCardList(QWidget *parent = nullptr);

    // Where the delete icon of a row lies, in viewport coordinates (a 40 by 40 target).
    QRect deleteButtonRect(int row) const;

Q_SIGNALS:
    void deleteRequested(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int deleteRowAt(const QPoint &position) const;

    int m_deletePressRow = -1;
};
