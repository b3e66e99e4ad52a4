#pragma once
#include <QLabel>

// One line of plain text that ends in "…" when its space is too narrow, instead of being cut off
// or holding its window wide. The full text stays the label's text and shows as a tooltip while
// it is shortened.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    bool isShortened() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
