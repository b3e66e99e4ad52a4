#pragma once
#include <QBasicTimer>
#include <QListView>
#include <QPoint>

class CardDelegate;
class CardListModel;

// A scrolling list of cards over a CardListModel, painted by one CardDelegate. A click emits
// tapped(row); holding the press for 500 ms, a right click or the context-menu key emits
// longPressed(row) instead. Return, Enter and Space tap the current row.
class CardListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit CardListView(QWidget *parent = nullptr);

    // The rows the view shows: fill them with setRows().
    CardListModel *cardModel() const { return m_model; }
    CardDelegate *cardDelegate() const { return m_delegate; }

Q_SIGNALS:
    void tapped(int row);
    void longPressed(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    CardListModel *m_model;
    CardDelegate *m_delegate;
    QBasicTimer m_pressTimer;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_longPressFired = false;
};
