#pragma once
// What a push button is for decides how it looks: the style sheet's variant and the colour of its
// icon. Pages name the role; only the theme knows the colours.
#include <QColor>
#include <QString>

class QPushButton;

enum class ButtonRole {
    Filled,      // the main action, in the primary colour
    Outlined,    // a second action beside the main one
    Text,        // a quiet action: "Abbrechen"
    Tonal,       // an action that adds to the page: "Positionen"
    Approve,     // filled green: accept, approve, activate
    Decline,     // outlined red: reject, decline
    Destructive, // filled red: confirms a rejection or a deletion
};

// Gives the button the role's look; with an icon name also that icon in the role's text colour.
void setButtonRole(QPushButton *button, ButtonRole role, const QString &icon = {});
// The colour of the role's label and icon on an enabled button.
QColor buttonRoleTextColor(ButtonRole role);
