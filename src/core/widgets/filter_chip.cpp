/*
 * Gives three kinds of chip their look in two ways. FilterChip and LabelChip set dynamic
 * properties that the theme's rules match, while StatusChip writes its own style sheet from two
 * colours. In FilterChip the tick is an icon that showCheck() redraws, both when the checked state
 * toggles and when the tint changes.
 */
#include "core/widgets/filter_chip.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/accessible_actions.h"
#include "core/widgets/literal_text.h"

#include <QKeyEvent>
#include <QStyle>

FilterChip::FilterChip(const QString &text, QWidget *parent) : QPushButton(withoutMnemonic(text), parent)
{
    exposeClickActions(this);
    setProperty("chip", true);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::toggled, this, &FilterChip::showCheck);
}

void FilterChip::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        // click() flips the checked state and emits the same signals as a mouse click, so the tick
        // follows through toggled.
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void FilterChip::setSelectedColor(const QColor &color)
{
    m_selected = color;
    // the theme has a rule for each status tint, found by the colour's name
    setProperty("tint", color.isValid() ? color.name() : QString());
    // A style does not match its rules again when a dynamic property changes; unpolish and polish
    // make it do so.
    style()->unpolish(this);
    style()->polish(this);
    // The tick's colour depends on m_selected, so it is redrawn although the checked state stays
    // the same.
    showCheck(isChecked());
}

void FilterChip::showCheck(bool checked)
{
    const auto &c = AppTheme::scheme();
    setIcon(checked ? Icons::icon(QStringLiteral("check"),
                                  m_selected.isValid() ? c.onSurface : c.onSecondaryContainer, 18)
                    : QIcon());
}

LabelChip::LabelChip(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setProperty("chip", true);
    setAccessibleName(text);
}

StatusChip::StatusChip(const QString &text, const QColor &color, QWidget *parent)
    : StatusChip(
          text,
          [&] {
              QColor tint = color;
              tint.setAlphaF(0.15);
              return tint;
          }(),
          color, parent)
{
}

StatusChip::StatusChip(const QString &text, const QColor &background, const QColor &foreground,
                       QWidget *parent)
    : QLabel(text, parent)
{
    setAccessibleName(text);
    setAlignment(Qt::AlignCenter);
    setColors(background, foreground);
}

void StatusChip::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    // HexArgb keeps the alpha in the name; the default form of name() would drop it and turn a
    // light tint into the full colour.
    setStyleSheet(
        QStringLiteral("StatusChip { background: %1; color: %2; border-radius: 8px; padding: 2px 8px;"
                       " font-size: 12px; font-weight: 600; }")
            .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
}
