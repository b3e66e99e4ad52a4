/*
 * Keeps a push button in the bottom right corner of its parent by hand, outside any layout. An
 * event filter on the parent reports its resizes and new children, while the button's own events
 * report a change of parent, style or font. All of these end in place(), which works out size and
 * position afresh, so no position is stored.
 */
#include "core/widgets/extended_fab.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/literal_text.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

ExtendedFab::ExtendedFab(const QString &icon, const QString &label, QWidget *parent)
    : QPushButton(withoutMnemonic(label), parent)
{
    const ColorScheme &c = AppTheme::scheme();
    setIcon(Icons::icon(icon, c.onPrimaryContainer, 24));
    setIconSize(QSize(24, 24));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);

    // Elevation 2: a soft shadow below.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    QColor shade = c.shadow;
    shade.setAlphaF(0.30f);
    shadow->setColor(shade);
    setGraphicsEffect(shadow);

    if (parent)
        parent->installEventFilter(this);
    place();
}

bool ExtendedFab::eventFilter(QObject *watched, QEvent *event)
{
    // A child added later is stacked above its older siblings, so place() also has to run then to
    // raise the button again.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QPushButton::eventFilter(watched, event);
}

bool ExtendedFab::event(QEvent *event)
{
    // At ParentAboutToChange parentWidget() is still the old parent, the last chance to take the
    // filter off it. At ParentChange it is already the new one.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool handled = QPushButton::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        place();
    return handled;
}

void ExtendedFab::setLabel(const QString &label)
{
    setText(withoutMnemonic(label));
    setAccessibleName(label);
    place();
}

void ExtendedFab::place()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    adjustSize();
    // Needs the size set by adjustSize(). In a parent of 400 by 600, a button of 120 by 56 goes to
    // x = 400 - 120 - 16 = 264 and y = 600 - 56 - 16 = 528.
    move(parent->width() - width() - kMargin, parent->height() - height() - kMargin);
    raise();
}
