#include "core/widgets/narrow_body.h"

#include <QResizeEvent>

namespace
{

// The body has no layout, so a change of the child's layout (a section shown or hidden) would
// stop at it: passed on, a scroll area around the body gives the child its new height.
class ChildLayoutWatcher : public QObject
{
public:
    ChildLayoutWatcher(QWidget *body, QWidget *child) : QObject(body), m_body(body)
    {
        child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            m_body->updateGeometry();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_body;
};

} // namespace

NarrowBody::NarrowBody(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    m_child->setParent(this);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true); // a scroll area asks a widget without layout through its policy
    setSizePolicy(policy);
    new ChildLayoutWatcher(this, m_child);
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

QSize NarrowBody::minimumSizeHint() const
{
    return {0, m_child->minimumSizeHint().height()};
}

bool NarrowBody::hasHeightForWidth() const
{
    return true;
}

int NarrowBody::heightForWidth(int width) const
{
    const int inner = qMin(width, m_maxWidth);
    const int height = m_child->hasHeightForWidth() ? m_child->heightForWidth(inner) : -1;
    return qMax(height, m_child->minimumSizeHint().height());
}

void NarrowBody::place()
{
    const int width = qMin(this->width(), m_maxWidth);
    m_child->setGeometry((this->width() - width) / 2, 0, width, height());
}
