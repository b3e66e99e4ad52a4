/*
 * Paints a row of numbered circles joined by lines, with a label under each, and marks the steps
 * up to the current one as reached. The state is just the labels and m_current; setCurrent changes
 * the latter, updates the accessible description and asks for a repaint. Everything is redrawn
 * from the widget's width, so nothing has to be kept in step on a resize.
 */
#include "features/offers/presentation/widgets/step_indicator.h"

#include "core/theme/app_theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

StepIndicator::StepIndicator(QStringList labels, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels))
{
    setAccessibleName(u"Schritt"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Goes through setCurrent so that the accessible description exists from the start; it reads
    // m_labels, which the initialiser list has already filled.
    setCurrent(0);
}

void StepIndicator::setCurrent(int step)
{
    m_current = step;
    // Steps count from 0 but are announced from 1. The label is inserted last, so a percent sign
    // in it is not taken for a placeholder, and value() gives an empty text for a step out of
    // range.
    setAccessibleDescription(
        u"Schritt %1 von %2: %3"_s.arg(step + 1).arg(m_labels.size()).arg(m_labels.value(step)));
    update();
}

QSize StepIndicator::sizeHint() const
{
    return {int(m_labels.size()) * 110, 64};
}

QSize StepIndicator::minimumSizeHint() const
{
    return {int(m_labels.size()) * 70, 64};
}

void StepIndicator::paintEvent(QPaintEvent *)
{
    const auto &colors = AppTheme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(m_labels.size());
    // Leaves before the division by count below.
    if (count == 0)
        return;
    const qreal slot = qreal(width()) / count;
    const int radius = 13;
    const int top = 6;
    for (int i = 0; i < count; ++i) {
        // Three labels on a width of 330 give slots of 110 and centres at 55, 165 and 275.
        const qreal centre = slot * i + slot / 2;
        const bool reached = i <= m_current;
        if (i + 1 < count) {
            // A line takes the colour of the step it leads to: with step 1 current, the line from
            // 0 to 1 is primary and the one from 1 to 2 is not. In the example above the first
            // runs from 72 to 148, 4 pixels clear of each circle.
            painter.setPen(QPen(i + 1 <= m_current ? colors.primary : colors.outlineVariant, 2));
            painter.drawLine(QPointF(centre + radius + 4, top + radius),
                             QPointF(centre + slot - radius - 4, top + radius));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(reached ? colors.primary : colors.surfaceContainerHighest);
        painter.drawEllipse(QPointF(centre, top + radius), radius, radius);
        QFont font = this->font();
        font.setBold(i == m_current);
        painter.setFont(font);
        painter.setPen(reached ? colors.onPrimary : colors.onSurfaceVariant);
        painter.drawText(QRectF(centre - radius, top, 2 * radius, 2 * radius), Qt::AlignCenter,
                         QString::number(i + 1));
        painter.setPen(reached ? colors.primary : colors.onSurfaceVariant);
        const QRectF text(slot * i, top + 2 * radius + 4, slot, height() - top - 2 * radius - 4);
        // The text is shortened with the metrics of the same font it is drawn in, as the bold
        // current label is wider.
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(m_labels.at(i), Qt::ElideRight, int(slot) - 4));
    }
}
