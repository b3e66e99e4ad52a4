/*
 * Paints one navigation destination and turns keys into clicks or focus moves. The kind given at
 * construction picks the fixed height and, at each paint, the geometry and the colour roles. A
 * click emits clicked() without touching the checked state, because nextCheckState() is empty; the
 * selected look changes when the owner calls setSelected(). Painting reads everything afresh from
 * the widget's state, so a change of selection, hover, press or focus needs no more than a
 * repaint.
 */
#include "core/widgets/nav_entry.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/accessible_actions.h"

#include <QKeyEvent>
#include <QPainter>

NavEntry::NavEntry(Kind kind, const QString &label, QString icon, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_icon(std::move(icon))
{
    exposeClickActions(this);
    setText(label);
    setAccessibleName(label);
    setCheckable(true); // screen readers read the selection as the checked state
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave; the hover tint in paintEvent depends on it.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is pinned to 60, 80 or 56 by kind, while the width stays free to grow. That is
    // why paintEvent centres by width() but uses fixed vertical positions for the rail and the
    // bar.
    setFixedHeight(sizeHint().height());
}

void NavEntry::setSelected(bool selected)
{
    // setChecked() may emit toggled() but never clicked(), so selecting from code does not
    // navigate.
    setChecked(selected);
    update();
}

QSize NavEntry::sizeHint() const
{
    switch (m_kind) {
    case Kind::Rail:
        return {80, 60};
    case Kind::Bar:
        return {72, 80};
    case Kind::Drawer:
        return {280, 56};
    }
    // Reached only when m_kind holds none of the three values; the result is an invalid size.
    return {};
}

void NavEntry::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is let through because Enter on the number pad carries it. Combinations
    // such as Ctrl+Down go to the base class.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Takes the same path as a mouse click, so listeners of clicked() need no case of their
        // own for the keyboard.
        click();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Left: {
        // Down and Right both mean forward, as the same class serves vertical and horizontal
        // arrangements.
        const bool forward = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
        // the neighbour in the tab order, when it is an entry too
        QWidget *next = this;
        // The focus chain is a ring that also holds hidden, disabled and unfocusable widgets. The
        // walk skips those and ends at the latest when it is back at this entry. With a hidden
        // button between two entries, it stops at the second entry.
        do
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        while (next != this &&
               !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)));
        // If the nearest focusable widget is not an entry, the focus stays here, so arrow keys do
        // not leave the navigation. The key still counts as handled.
        if (next != this && qobject_cast<NavEntry *>(next))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        event->accept();
        return;
    }
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void NavEntry::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = AppTheme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();

    QRectF pill;
    QColor indicator;
    QColor iconColor;
    QColor labelColor;
    QFont labelFont;
    QRectF labelRect;
    QRectF iconRect;
    int labelFlags = Qt::AlignHCenter | Qt::AlignTop;
    switch (m_kind) {
    case Kind::Rail:
        // At a width of 80 the pill starts at (80 - 56) / 2 = 12 and spans 4 to 36 vertically,
        // which leaves 4 pixels before the label at 40.
        pill = QRectF((width() - 56) / 2.0, 4, 56, 32);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(0, 40, width(), 18);
        indicator = c.primaryContainer;
        iconColor = selected ? c.primary : c.onSurfaceVariant;
        labelColor = selected ? c.primary : c.onSurfaceVariant;
        labelFont = AppFonts::text(12, selected ? QFont::DemiBold : QFont::Medium);
        break;
    case Kind::Bar:
        // At a width of 72 this leaves 4 pixels on each side; the pill ends at 44 and the label
        // starts at 48.
        pill = QRectF((width() - 64) / 2.0, 12, 64, 32);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(0, 48, width(), 18);
        indicator = c.secondaryContainer;
        iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
        labelColor = selected ? c.onSurface : c.onSurfaceVariant;
        labelFont = AppFonts::text(12, selected ? QFont::DemiBold : QFont::Medium);
        break;
    case Kind::Drawer:
        pill = QRectF(0, 0, width(), height());
        iconRect = QRectF(16, (height() - 24) / 2.0, 24, 24);
        // 56 is the icon's left edge 16, its width 24 and a gap of 16. Taking 72 off the width
        // keeps another 16 free on the right: 280 leaves 208 for the text.
        labelRect = QRectF(56, 0, width() - 72, height());
        labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
        indicator = c.secondaryContainer;
        iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
        labelColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
        labelFont = AppFonts::text(14, QFont::DemiBold);
        break;
    }

    const qreal radius = pill.height() / 2.0;
    painter.setPen(Qt::NoPen);
    if (selected) {
        painter.setBrush(indicator);
        painter.drawRoundedRect(pill, radius, radius);
    }
    // Pressed wins over hovered. The tint lies over the indicator and under the icon and label,
    // which are drawn later.
    const qreal stateLayer = isDown() ? 0.12 : (underMouse() ? 0.08 : 0.0);
    if (stateLayer > 0) {
        QColor layer = c.onSurface;
        layer.setAlphaF(stateLayer);
        painter.setBrush(layer);
        painter.drawRoundedRect(pill, radius, radius);
    }
    // Qt sets this window attribute when the focus is moved by keyboard, so a mouse click alone
    // brings up no focus ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c.secondary, 2));
        // A 2 pixel pen straddles its path, so an inset of 1 keeps the whole ring inside the pill;
        // the radius shrinks by the same 1 to stay parallel to the edge.
        painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QPixmap glyph = Icons::pixmap(
        m_icon, iconColor, 24, selected ? IconStyle::Filled : IconStyle::Outlined, devicePixelRatioF());
    painter.drawPixmap(iconRect.topLeft(), glyph);

    painter.setPen(labelColor);
    painter.setFont(labelFont);
    // Measured with the painter's font, so setFont() has to come first or the text would be cut at
    // the wrong width.
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, qRound(labelRect.width()));
    painter.drawText(labelRect, labelFlags, shown);
}
