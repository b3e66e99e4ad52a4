/*
 * Turns a button's role into a dynamic property that the style sheet selects on and, where an icon
 * is named, into an icon tinted in the colour of the label. Both lookups switch over the same
 * enum, so a new role needs a case in each.
 */
#include "core/theme/button_role.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QPushButton>

namespace
{

// The style sheet's selector for the role (QPushButton[variant="…"] in the theme's sheet).
const char *variantOf(ButtonRole role)
{
    switch (role) {
    case ButtonRole::Filled:
        return "filled";
    case ButtonRole::Outlined:
        return "outlined";
    case ButtonRole::Text:
        return "text";
    case ButtonRole::Tonal:
        return "tonal";
    case ButtonRole::Approve:
        return "success";
    case ButtonRole::Decline:
        return "dangerOutlined";
    case ButtonRole::Destructive:
        return "danger";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which then looks
    // like Filled.
    return "filled";
}

} // namespace

QColor buttonRoleTextColor(ButtonRole role)
{
    const ColorScheme &scheme = AppTheme::scheme();
    switch (role) {
    case ButtonRole::Filled:
        return scheme.onPrimary;
    case ButtonRole::Outlined:
    case ButtonRole::Text:
        return scheme.primary;
    case ButtonRole::Tonal:
        return scheme.onSecondaryContainer;
    case ButtonRole::Approve:
        return scheme.onSuccess;
    case ButtonRole::Decline:
        return scheme.error;
    case ButtonRole::Destructive:
        return scheme.onError;
    }
    return scheme.onPrimary;
}

void setButtonRole(QPushButton *button, ButtonRole role, const QString &icon)
{
    button->setProperty("variant", variantOf(role));
    // An empty name leaves the button's present icon as it is.
    if (!icon.isEmpty())
        button->setIcon(Icons::icon(icon, buttonRoleTextColor(role), 18));
    // A visible button was already polished with its former variant, so the new property must be
    // set before this.
    if (button->isVisible())
        repolish(button);
}
