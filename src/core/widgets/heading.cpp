/*
 * Builds a wrapping label whose look hangs on dynamic properties for the style sheet; it has no
 * parent, so the caller must place it in a layout or own it.
 */
#include "core/widgets/heading.h"

#include <QLabel>

using namespace Qt::StringLiterals;

QLabel *heading(const QString &text, HeadingWeight weight, const QString &textStyle)
{
    auto *label = new QLabel(text);
    label->setObjectName(u"sectionHeading"_s);
    label->setProperty("sectionHeading", true);
    label->setProperty("textStyle", textStyle);
    if (weight == HeadingWeight::Bold)
        label->setProperty("bold", true);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}
