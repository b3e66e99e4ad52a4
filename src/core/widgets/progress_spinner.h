/*
 * Declares a fixed-size widget whose animation state is one step counter, advanced by its own
 * timer between the show and hide events and turned into an arc at paint time.
 */
#pragma once
#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// An indeterminate circular progress indicator. It animates only while it is visible.
class ProgressSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 48, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    // Stays between 0 and 3599.
    int m_step = 0;
    QBasicTimer m_timer;
};
