/*
 * Keeps up to three width and height pairs in front of QLabel's height calculation. heightForWidth
 * drops them when the text differs from the last one it saw, and changeEvent drops them when the
 * font, style or contents rect changes.
 */
#include "core/widgets/wrap_label.h"

#include <QEvent>

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrapLabel::heightForWidth(int width) const
{
    // setText is not virtual: a changed text shows here.
    const QString shown = text();
    if (shown != m_knownText) {
        for (Known &known : m_known)
            known = {};
        m_knownText = shown;
    }
    for (const Known &known : m_known)
        if (known.width == width)
            return known.height;
    const int height = QLabel::heightForWidth(width);
    // The slots are filled in turn: after widths 300, 400 and 500, a query for 600 replaces the
    // entry for 300.
    m_known[m_next] = {width, height};
    m_next = (m_next + 1) % 3;
    return height;
}

void WrapLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        for (Known &known : m_known)
            known = {};
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
