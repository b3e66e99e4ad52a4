#pragma once
#include <QLabel>
#include <QPoint>
#include <QTimer>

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
