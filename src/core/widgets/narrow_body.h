#pragma once
#include <QWidget>

// Centres one child and limits its width (800 logical pixels on every page); no minimum width,
// no limit on the height. Its height follows the child's height for the width it gets, so that a
// scroll area around it leaves wrapped text its room.
class NarrowBody : public QWidget
{
    Q_OBJECT
public:
    explicit NarrowBody(QWidget *child, int maxWidth = 800, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    void place();
    QWidget *m_child;
    int m_maxWidth;
};
