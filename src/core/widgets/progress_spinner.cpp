/*
 * Draws an arc that turns while it grows and shrinks. Showing the widget starts a timer, each tick
 * advances m_step and asks for a repaint, and hiding it stops the timer. Both the angle and the
 * length of the arc come from m_step alone, so the animation resumes where it stopped.
 */
#include "core/widgets/progress_spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>

ProgressSpinner::ProgressSpinner(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_color(AppTheme::scheme().primary)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Wird geladen"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgressSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A twelfth of the diameter but at least 2: 48 gives 4, and 20 gives 2.
    const qreal stroke = qMax(2.0, m_diameter / 12.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The arc grows and shrinks while the whole turns.
    const qreal phase = (m_step % 90) / 90.0;
    // Runs from 30 degrees at step 0 to 270 at step 45 and back to 30 at step 90, about 1.4
    // seconds at 16 ms a step.
    const qreal span = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(phase * 2.0 * M_PI));
    const qreal start = -(m_step * 6.0);
    // drawArc() takes sixteenths of a degree and counts anticlockwise, so the negative values turn
    // the arc clockwise.
    painter.drawArc(box, qRound(start * 16), qRound(-span * 16));
}

void ProgressSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // 3600 is a multiple of both the 90 steps of the length cycle and the 60 steps of a full turn,
    // so the wrap to 0 causes no jump.
    m_step = (m_step + 1) % 3600;
    update();
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(16, this);
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
