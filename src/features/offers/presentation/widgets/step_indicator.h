#pragma once
#include <QStringList>
#include <QWidget>

// The numbered steps over a wizard; it only shows where the user is.
class StepIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit StepIndicator(QStringList labels, QWidget *parent = nullptr);
    void setCurrent(int step);
    int current() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};
