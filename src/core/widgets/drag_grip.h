#pragma once
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QTimer>
#include <functional>

// The grip of a movable card: a long press starts moving the card, the drop decides its new
// place; Escape cancels. The list that holds the cards does the moving.
class DragGrip : public QLabel
{
    Q_OBJECT
public:
    explicit DragGrip(QWidget *parent = nullptr);
    // True from the end of the long press until the card is dropped or the move is cancelled.
    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void dragStarted();
    void dragMoved(QPoint globalPos);
    void dropped(QPoint globalPos);
    void dragCancelled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTimer m_hold;
    QPoint m_lastGlobal;
    bool m_dragging = false;
};

class QFrame;

// Where a card dragged over a column of cards lands: the number of cards whose middle lies above
// the pointer, that is the gap before that card (cards.size() for the end).
int dropGap(const QWidget *column, const QList<QWidget *> &cards, QPoint globalPos);
// Shows the marker line in that gap, half the spacing away from the neighbouring cards.
void showDropMarker(QFrame *marker, const QWidget *column, const QList<QWidget *> &cards, int gap,
                    int spacing);
// Alt+Up and Alt+Down anywhere inside the owner call move with -1 and 1.
void addMoveShortcuts(QWidget *owner, std::function<void(int steps)> move);
