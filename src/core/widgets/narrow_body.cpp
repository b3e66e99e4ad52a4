#include "core/widgets/narrow_body.h"

#include <QResizeEvent>

NarrowBody::NarrowBody(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    m_child->setParent(this);
    place();
}

void NarrowBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

QSize NarrowBody::sizeHint() const
{
    const auto hint = m_child->sizeHint();
    return {qMin(hint.width(), m_maxWidth), hint.height()};
}

QSize NarrowBody::minimumSizeHint() const { return {0, m_child->minimumSizeHint().height()}; }

void NarrowBody::place()
{
    const int width = qMin(this->width(), m_maxWidth);
    m_child->setGeometry((this->width() - width) / 2, 0, width, height());
}
