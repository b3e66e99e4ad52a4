/*
 * Draws a separator as a frameless widget whose filled background is the line: one side is fixed
 * at 1, the other expands with the layout. The colour is read once, at construction.
 */
#include "core/widgets/divider.h"

#include "core/theme/app_theme.h"

Divider::Divider(Qt::Orientation orientation, QWidget *parent) : QFrame(parent)
{
    setProperty("divider", true);
    setFrameShape(QFrame::NoFrame);
    // The colour also without the style sheet (the sheet paints the same).
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::scheme().outlineVariant);
    setPalette(p);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}
