#pragma once
#include "core/theme/color_scheme.h"

#include <QPalette>
#include <QString>

class QApplication;

// The one look of the program: a light Material 3 scheme from the seed #1565C0 (secondary, tertiary
// and error fixed), the Fusion style, a palette and one style sheet built from the colour roles.
//
// Style-sheet hooks that pages use:
//   QPushButton[variant="filled" | "outlined" | "text" | "tonal" | "danger"]  (no variant: elevated button)
//   and "success" | "dangerOutlined"; pages pick them through setButtonRole() (button_role.h)
//   QFrame[band="notice" | "error"] (a notice band over a page body), QFrame[bottomBar="true"]
//   QFrame[formFooter="true"] (the bar under a form that holds its fixed button)
//   QFrame[card="true"] (with [rowKind="plain"] the plain card colour, [selected="true"] the chosen one,
//   [dragging="true"] a row being moved), QFrame[dropMarker="true"], QLabel[chip="true"],
//   QPushButton[chip="true"] (checkable filter chip) QLineEdit / QComboBox / QTextEdit / spin and date boxes
//   [error="true"] QLabel[textStyle="headlineSmall" | "titleLarge" | "titleMedium" | "titleSmall" |
//   "bodyLarge" |
//          "bodySmall" | "labelLarge" | "labelMedium" | "labelSmall"], QLabel[muted="true"],
//   QLabel[errorText | successText | tertiaryText="true"], QFrame#priceTotalBox, QLabel#priceTotal
// Changing such a property after the widget is shown needs a style re-polish (see repolish()).
struct AppTheme {
    ColorScheme colorScheme;
    QPalette palette;
    QString styleSheet;
    QString styleName;

    static AppTheme lightTheme();
    // The brand colour the scheme's tones are taken from.
    static constexpr QRgb brandSeed = 0x1565C0;
    // The scheme the controls paint with (there is no other theme): the light scheme of the brand
    // colour, with the firm's own secondary, tertiary and error colours.
    static const ColorScheme &scheme();
    // Registers the fonts: what apply() needs that takes longest. Safe on a thread of its own, so
    // that start-up can do it while the main thread waits for the secure store.
    static void prepare();
    // Style, palette and style sheet, which need no fonts: start-up sets them while the fonts
    // load. The sheet is read here too, not at the first widget's polish.
    static void applyStyle(QApplication &app);
    // Noto Sans 14 px as the application font; prepares first where prepare() has not run.
    static void applyFont(QApplication &app);
    // applyStyle() and applyFont().
    static void apply(QApplication &app);
};

// Re-applies the style sheet after a dynamic property that it selects on has changed.
void repolish(class QWidget *widget);

// a over b: the colour of a state layer (hover 8 %, pressed 12 %) or a tinted surface.
QColor blend(const QColor &base, const QColor &overlay, qreal opacity);
