/*
 * Turns one light colour scheme into what the application needs for its look: a style name, a
 * palette, one long style sheet and a font. The colours start in scheme(), made once and shared;
 * lightTheme() copies them into the palette and puts them into two sheet templates through fill(),
 * adding generated rules for hover, pressed and chip colours. applyStyle() installs that result
 * and applyFont() the font; apply() runs both for a caller that does not split them. prepare() can
 * run earlier, so that the fonts are loaded by then. Once widgets exist, repolish() lets one of
 * them take up a changed property.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"
#include "core/theme/status_colors.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <utility>
#include <vector>

namespace
{

// Writes a colour as style sheet text. The opacity comes from the argument alone: an alpha value
// held by the colour itself is ignored in both forms.
QString css(const QColor &color, qreal opacity = 1.0)
{
    // Full opacity takes the short form, so onSurface without a suffix becomes "#191c20".
    if (opacity >= 1.0)
        return color.name(QColor::HexRgb);
    // Two decimals are enough for the whole percentages of the templates: onSurface at 0.38 gives
    // "rgba(25, 28, 32, 0.38)". QString::number ignores the locale, so the decimal sign is a point
    // even on a German desktop, where a comma would read as one more argument.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity, 'f', 2));
}

// @role and @role/NN (NN % opacity) in the template become colours.
QString fill(QString sheet, const ColorScheme &c)
{
    // The names a template may use. A token whose name has no row here stays in the sheet as it
    // is, so a new role needs a row before a rule can name it. The order of the rows does not
    // matter, since the check for a longer name below keeps "primary" from biting into
    // "primaryContainer".
    std::vector<std::pair<QString, QColor>> roles{
        {QStringLiteral("primary"), c.primary},
        {QStringLiteral("onPrimary"), c.onPrimary},
        {QStringLiteral("primaryContainer"), c.primaryContainer},
        {QStringLiteral("onPrimaryContainer"), c.onPrimaryContainer},
        {QStringLiteral("secondary"), c.secondary},
        {QStringLiteral("onSecondary"), c.onSecondary},
        {QStringLiteral("secondaryContainer"), c.secondaryContainer},
        {QStringLiteral("onSecondaryContainer"), c.onSecondaryContainer},
        {QStringLiteral("tertiary"), c.tertiary},
        {QStringLiteral("onTertiary"), c.onTertiary},
        {QStringLiteral("tertiaryContainer"), c.tertiaryContainer},
        {QStringLiteral("onTertiaryContainer"), c.onTertiaryContainer},
        {QStringLiteral("error"), c.error},
        {QStringLiteral("onError"), c.onError},
        {QStringLiteral("errorContainer"), c.errorContainer},
        {QStringLiteral("onErrorContainer"), c.onErrorContainer},
        {QStringLiteral("success"), c.success},
        {QStringLiteral("onSuccess"), c.onSuccess},
        {QStringLiteral("surface"), c.surface},
        {QStringLiteral("onSurface"), c.onSurface},
        {QStringLiteral("onSurfaceVariant"), c.onSurfaceVariant},
        {QStringLiteral("surfaceContainerLowest"), c.surfaceContainerLowest},
        {QStringLiteral("surfaceContainerLow"), c.surfaceContainerLow},
        {QStringLiteral("surfaceContainer"), c.surfaceContainer},
        {QStringLiteral("surfaceContainerHigh"), c.surfaceContainerHigh},
        {QStringLiteral("surfaceContainerHighest"), c.surfaceContainerHighest},
        {QStringLiteral("outline"), c.outline},
        {QStringLiteral("outlineVariant"), c.outlineVariant},
        {QStringLiteral("inverseSurface"), c.inverseSurface},
        {QStringLiteral("onInverseSurface"), c.onInverseSurface},
        {QStringLiteral("inversePrimary"), c.inversePrimary},
    };
    // One pass over the whole sheet for each role. The inserted texts contain no @, so a later
    // pass cannot take a finished colour for a token.
    for (const auto &[name, color] : roles) {
        const QString token = u'@' + name;
        qsizetype at = 0;
        // The search goes on from `at`, which each branch below moves forward; indexOf gives -1
        // after the last token and ends the pass.
        while ((at = sheet.indexOf(token, at)) >= 0) {
            qsizetype end = at + token.size();
            // "@primary" is also found at the start of "@primaryContainer". The letter C behind it
            // shows that the name goes on, so the place is skipped and left to the pass of the
            // longer role.
            if (end < sheet.size() && sheet.at(end).isLetterOrNumber()) { // a longer name that is no role
                at = end;
                continue;
            }
            qreal opacity = 1.0;
            // The opacity suffix is optional. In "@primary/12;" the digits stop at the semicolon,
            // `end` moves behind them, and the replacement below swallows the slash and number
            // too.
            if (end < sheet.size() && sheet.at(end) == u'/') {
                qsizetype digits = end + 1;
                while (digits < sheet.size() && sheet.at(digits).isDigit())
                    ++digits;
                // "38" becomes 0.38 and "8" becomes 0.08, so a single digit means single percents.
                // A slash without digits reads as 0, which is fully transparent.
                opacity = sheet.mid(end + 1, digits - end - 1).toInt() / 100.0;
                end = digits;
            }
            const QString value = css(color, opacity);
            sheet.replace(at, end - at, value);
            // The new text seldom has the token's length, so `end` no longer fits after the
            // replacement. The next search starts right behind the inserted colour.
            at += value.size();
        }
    }
    return sheet;
}

// State layers: hover 8 %, pressed 12 % of the content colour over the container.
QString stateColors(const ColorScheme &c)
{
    // The colours are mixed to opaque ones because a background rule replaces the container's fill
    // instead of painting over it; a translucent one would let the parent show through. Danger on
    // hover, for example, is #C62828 with 8 % white, which gives #cb3939. The first arg() call
    // fills %1 to %9 in one go and leaves %10 for the second, so a further rule needs its marker
    // and its argument in the same place of the sequence.
    return QStringLiteral(R"(
QPushButton:hover { background: %1; }
QPushButton:pressed { background: %2; }
QPushButton[variant="filled"]:hover { background: %3; }
QPushButton[variant="filled"]:pressed { background: %4; }
QPushButton[variant="danger"]:hover { background: %5; }
QPushButton[variant="danger"]:pressed { background: %6; }
ExtendedFab:hover { background: %7; }
ExtendedFab:pressed { background: %8; }
QPushButton[variant="success"]:hover { background: %9; }
QPushButton[variant="success"]:pressed { background: %10; }
)")
        .arg(css(blend(c.surfaceContainerLow, c.primary, 0.08)),
             css(blend(c.surfaceContainerLow, c.primary, 0.12)), css(blend(c.primary, c.onPrimary, 0.08)),
             css(blend(c.primary, c.onPrimary, 0.12)), css(blend(c.error, c.onError, 0.08)),
             css(blend(c.error, c.onError, 0.12)), css(blend(c.primaryContainer, c.onPrimaryContainer, 0.08)),
             css(blend(c.primaryContainer, c.onPrimaryContainer, 0.12)),
             css(blend(c.success, c.onSuccess, 0.08)))
        .arg(css(blend(c.success, c.onSuccess, 0.12)));
}

// A chosen status chip fills with its status's light tint (FilterChip::setSelectedColor sets the
// tint property to the colour's name): one rule per tint of the table.
QString statusChipTints(const ColorScheme &c)
{
    // The tint serves twice, as the text the selector compares and as the colour it paints, and
    // arg() replaces all three places of %1. The comparison is by text, so the property must hold
    // just what QColor::name() gives, "#rrggbb" in lower case. With two attributes and :checked
    // the rule outweighs the general one for checked chips, which has one attribute less.
    QString rules;
    for (const QColor &tint : {StatusTints::info, StatusTints::success, StatusTints::error,
                               StatusTints::warning, StatusTints::successStrong, StatusTints::neutral})
        rules += QStringLiteral("QPushButton[chip=\"true\"][tint=\"%1\"]:checked { background: %1; "
                                "border-color: %1; color: %2; }\n")
                     .arg(tint.name(), css(c.onSurface));
    return rules;
}

// Template for fill(). Many selectors test dynamic properties such as variant or error, so a
// property changed on a widget already shown takes effect through repolish(). Borders and padding
// are balanced to keep contents in place: a line edit has 1 + 11 px above its text and 2 + 10 px
// with focus, and a tab has 13 px below its text or, when selected, 10 px and a 3 px line. Change
// one of such a pair and the text jumps. Among rules of equal weight the later one wins, so moving
// a rule can change the look.
const char *const kSheet = R"(
QWidget { color: @onSurface; }
QMainWindow, QDialog, QStackedWidget, QScrollArea, QScrollArea > QWidget > QWidget { background: @surface; }
QDialog { background: @surfaceContainerHigh; }

AppBar { background: @surface; }
AppBar QLabel#appBarTitle { font-size: 22px; color: @onSurface; }
AppBar QTabBar { background: @surface; }

#navigationRail { background: @surfaceContainerLow; }
#navigationRailEntries, #navigationRailEntries > QWidget, #navigationRailList { background: @surfaceContainerLow; }
#navigationBar { background: @surfaceContainer; }
#navigationDrawer { background: @surfaceContainerLow; border-top-right-radius: 16px; border-bottom-right-radius: 16px; }
#railProductName { color: @primary; font-size: 11px; font-weight: bold; }
#drawerProductName { color: @primary; font-size: 22px; font-weight: bold; }

QLabel[textStyle="headlineSmall"] { font-size: 24px; }
QLabel[textStyle="titleLarge"] { font-size: 22px; }
QLabel[textStyle="titleMedium"] { font-size: 16px; font-weight: 600; }
QLabel[textStyle="titleSmall"] { font-size: 14px; font-weight: 600; }
QLabel[textStyle="bodyLarge"] { font-size: 16px; }
QLabel[textStyle="bodySmall"] { font-size: 12px; }
QLabel[textStyle="labelLarge"] { font-size: 14px; font-weight: 600; }
QLabel[textStyle="labelMedium"] { font-size: 12px; font-weight: 600; }
QLabel[textStyle="labelSmall"] { font-size: 11px; font-weight: 600; }
QLabel[muted="true"] { color: @onSurfaceVariant; }
QLabel[errorText="true"] { color: @error; }
QLabel[successText="true"] { color: @success; }
QLabel[tertiaryText="true"] { color: @tertiary; }
QLabel[primaryText="true"] { color: @primary; }
QLabel[italic="true"] { font-style: italic; }
QLabel[badge="tertiary"] { background: @tertiaryContainer; color: @onTertiaryContainer; border-radius: 8px;
    padding: 2px 8px; font-size: 12px; font-weight: 500; }

QFrame[card="true"] { background: @surfaceContainerLow; border: 1px solid @outlineVariant; border-radius: 12px; }
QFrame[card="true"] QLabel { background: transparent; }
QFrame[card="true"][rowKind="plain"] { background: @surfaceContainerLowest; }
QFrame[card="true"][dragging="true"] { border: 2px solid @primary; }
QFrame[card="true"][selected="true"] { background: @primaryContainer; border: 1px solid @primary; }
QFrame[dropMarker="true"] { background: @primary; border: none; }
QToolButton[rowMenu="true"]::menu-indicator { image: none; width: 0px; }
QLabel[gripHandle="true"]:focus, QToolButton[rowMenu="true"]:focus { border: 2px solid @primary; border-radius: 6px; }
QFrame[divider="true"] { background: @outlineVariant; border: none; }

QLabel[chip="true"] { background: transparent; color: @onSurfaceVariant; border: 1px solid @outlineVariant;
    border-radius: 8px; padding: 3px 11px; font-size: 12px; font-weight: 600; }
QPushButton[chip="true"] { background: transparent; color: @onSurfaceVariant; border: 1px solid @outline;
    border-radius: 8px; padding: 5px 15px; font-weight: 600; }
QPushButton[chip="true"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; border-color: @secondaryContainer; }
QPushButton[segment="true"] { background: transparent; color: @onSurface; border: 1px solid @outline;
    border-radius: 0px; padding: 7px 14px; font-weight: 600; }
QPushButton[segment="true"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; }
QPushButton[segmentEdge="first"] { border-top-left-radius: 18px; border-bottom-left-radius: 18px; }
QPushButton[segmentEdge="middle"], QPushButton[segmentEdge="last"] { border-left: none; }
QPushButton[segmentEdge="last"] { border-top-right-radius: 18px; border-bottom-right-radius: 18px; }
QPushButton[segmentEdge="both"] { border-radius: 18px; }

QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QDateTimeEdit, QTimeEdit {
    background: @surfaceContainerHighest/50; border: 1px solid @outline/50; border-radius: 8px;
    padding: 11px 15px; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QDateTimeEdit:focus, QTimeEdit:focus { border: 2px solid @primary; padding: 10px 14px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled, QDateEdit:disabled, QDateTimeEdit:disabled, QTimeEdit:disabled {
    border-color: transparent; color: @onSurface/38; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"], QComboBox[error="true"],
QSpinBox[error="true"], QDoubleSpinBox[error="true"], QDateEdit[error="true"] { border: 1px solid @error; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus,
QComboBox[error="true"]:focus, QSpinBox[error="true"]:focus, QDoubleSpinBox[error="true"]:focus,
QDateEdit[error="true"]:focus { border: 2px solid @error; }
QTextEdit, QPlainTextEdit { padding: 7px 11px; }
QComboBox::drop-down, QDateEdit::drop-down { border: none; width: 32px; }
QComboBox QAbstractItemView { background: @surfaceContainer; border: none; padding: 4px 0;
    selection-background-color: @onSurface/12; selection-color: @onSurface; outline: none; }

QPushButton { background: @surfaceContainerLow; color: @primary; border: none; border-radius: 8px;
    padding: 10px 24px; font-weight: 600; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; padding: 12px 24px; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; padding: 11px 23px; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: @primary/8; }
QPushButton[variant="outlined"]:pressed, QPushButton[variant="text"]:pressed { background: @primary/12; }
QPushButton[variant="text"] { background: transparent; color: @primary; padding: 8px 16px; }
QPushButton[variant="tonal"] { background: @secondaryContainer; color: @onSecondaryContainer; padding: 10px 20px; }
QPushButton[variant="danger"] { background: @error; color: @onError; padding: 12px 24px; }
QPushButton[variant="success"] { background: @success; color: @onSuccess; padding: 12px 24px; }
QPushButton[variant="dangerOutlined"] { background: transparent; color: @error; border: 1px solid @error; padding: 11px 23px; }
QPushButton[variant="dangerOutlined"]:hover { background: @error/8; }
QPushButton[variant="dangerOutlined"]:pressed { background: @error/12; }
QPushButton:disabled, QPushButton[variant="filled"]:disabled, QPushButton[variant="danger"]:disabled,
    QPushButton[variant="success"]:disabled { background: @onSurface/12; color: @onSurface/38; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="dangerOutlined"]:disabled {
    background: transparent; border-color: @onSurface/12; color: @onSurface/38; }
QPushButton[variant="text"]:disabled { background: transparent; color: @onSurface/38; }
QPushButton[variant="tonal"]:disabled { background: @onSurface/12; color: @onSurface/38; }

QToolButton { background: transparent; border: none; border-radius: 20px; padding: 8px; }
QToolButton:hover { background: @onSurface/8; }
QToolButton:pressed { background: @onSurface/12; }
QToolButton:checked { background: @primary/12; }
QToolButton[stepBadge="true"] { background: @primaryContainer; color: @onPrimaryContainer; border-radius: 16px;
    min-width: 32px; max-width: 32px; min-height: 32px; max-height: 32px; padding: 0; font-weight: bold; }
QToolButton[stepBadge="true"]:focus { border: 2px solid @primary; }
QFrame[card="true"] QLabel[stepBadge="open"], QFrame[card="true"] QLabel[stepBadge="done"] { border-radius: 16px; min-width: 32px; max-width: 32px;
    min-height: 32px; max-height: 32px; font-weight: bold; }
QFrame[card="true"] QLabel[stepBadge="open"] { background: @primaryContainer; color: @onPrimaryContainer; }
QFrame[card="true"] QLabel[stepBadge="done"] { background: @success; color: @onPrimary; }
#pdfPages QLabel { background: white; border: 1px solid @outlineVariant; }
QLabel[noticeBox="plain"] { background: @surfaceContainerHigh; border-radius: 12px; padding: 12px 16px; }
QLabel[noticeBox="error"] { background: @errorContainer; color: @onErrorContainer; border-radius: 12px; padding: 12px 16px; }
QToolButton[stepChip="true"], QToolButton[stepChip="current"] { border: 1px solid @outlineVariant; border-radius: 8px;
    padding: 5px 12px; font-weight: 600; color: @onSurfaceVariant; }
QToolButton[stepChip="current"] { background: @primaryContainer; color: @onPrimaryContainer; border-color: @primaryContainer; }
QFrame[tintedHeader="true"] { background: @primaryContainer/40; }
QFrame[notesFooter="true"] { border-top: 1px solid @outlineVariant; }
QFrame[bottomBar="true"] { background: @surface; border-top: 1px solid @outlineVariant; }
QFrame[formFooter="true"] { background: @surface; }
QFrame[band="notice"] { background: @secondaryContainer; }
QFrame[band="notice"] QLabel { color: @onSecondaryContainer; }
QFrame[band="error"] { background: @errorContainer; }
QFrame[band="error"] QLabel { color: @onErrorContainer; }

ExtendedFab { background: @primaryContainer; color: @onPrimaryContainer; border: none; border-radius: 16px;
    padding: 0px 20px 0px 16px; min-height: 56px; max-height: 56px; font-weight: 600; }

#dialogSurface { background: @surfaceContainerHigh; border-radius: 16px; }
#dialogTitle { font-size: 24px; color: @onSurface; }
#dialogText { color: @onSurfaceVariant; }

NoticeBar { background: @inverseSurface; border-radius: 8px; }
NoticeBar QLabel { color: @onInverseSurface; background: transparent; }
NoticeBar[kind="error"] { background: @error; }
NoticeBar[kind="error"] QLabel { color: @onError; }
NoticeBar[kind="success"] { background: @success; }
NoticeBar[kind="success"] QLabel { color: @onSuccess; }

EmptyPanel QLabel#panelText, ErrorPanel QLabel#panelText { color: @onSurfaceVariant; font-size: 16px; }

QTabBar::tab { background: transparent; color: @onSurfaceVariant; border: none; padding: 12px 16px 13px 16px;
    min-width: 72px; font-weight: 600; }
QTabBar::tab:hover { background: @onSurface/8; }
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; padding-bottom: 10px; }

QListView, QTreeView, QTableView { background: @surface; border: none; outline: none; }
QListView::item { padding: 4px 16px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: @onSurface/26; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover { background: @onSurface/46; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QToolTip { background: @inverseSurface; color: @onInverseSurface; border: none; border-radius: 4px; padding: 4px 8px; }
QMenu { background: @surfaceContainer; border: none; border-radius: 4px; padding: 8px 0; }
QMenu::item { padding: 8px 24px 8px 12px; }
QMenu::item:selected { background: @onSurface/8; }
QMenu::separator { height: 1px; background: @outlineVariant; margin: 8px 0; }
QListWidget#searchSelectPanel { background: @surfaceContainer; border: none; border-radius: 4px; padding: 4px 0; }
QListWidget#searchSelectPanel::item { padding: 0 16px; color: @onSurface; }
QListWidget#searchSelectPanel::item:hover { background: @onSurface/8; }
QListWidget#searchSelectPanel::item:selected { background: @onSurface/12; color: @onSurface; }

QProgressBar { background: @surfaceContainerHighest; border: none; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background: @primary; border-radius: 2px; }

QCheckBox, QRadioButton { spacing: 12px; }
)";

// ---- Page pieces: headings, info rows, detail and timeline surfaces ----
const char *const kPageSheet = R"(
QLabel[bold="true"] { font-weight: bold; }
QLabel#siteAvatar { background: @primaryContainer; border-radius: 20px; }
QLabel#iconTile { background: @primaryContainer; border-radius: 16px; }
QLabel#notesBox { background: @surfaceContainerHighest; border-radius: 8px; padding: 12px; }
QWidget#timelineHeader, QWidget#timelineFooter { background: @surfaceContainerHighest; }
QWidget#timelineTodayMark { background: red; }
QLabel#monthCell { font-weight: bold; border-right: 1px solid @outlineVariant; }
QFrame#timelineRow { border-bottom: 1px solid @outlineVariant; }
QFrame#priceTotalBox { background: @primaryContainer/30; border-radius: 8px; }
QFrame#priceTotalBox QLabel { background: transparent; }
QLabel#priceTotal { color: @primary; font-weight: bold; }
QLabel#loginTitle { font-size: 32px; font-weight: 700; color: @primary; }
)";
// ---- end of page pieces ----

} // namespace

// Lays the overlay over the base at the given opacity and gives an opaque colour; alpha values of
// the two inputs are not read. 0 gives the base and 1 the overlay. The opacity must stay within
// these bounds, as only then does each channel lie between its two inputs and so within 0 to 255.
QColor blend(const QColor &base, const QColor &overlay, qreal opacity)
{
    // The difference may be negative, so the same formula lightens and darkens: from 243 towards
    // 64 at 0.08 is 243 - 14.32 = 228.68, rounded to 229.
    auto mix = [opacity](int a, int b) { return qRound(a + (b - a) * opacity); };
    return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()),
                  mix(base.blue(), overlay.blue()));
}

namespace
{
// ColorScheme::lightFromSeed(brandSeed), written out: working its tones out takes several thousand
// powers, milliseconds that every start-up spent before its first frame. A test works them out again.
ColorScheme brandSeedScheme()
{
    // These values hold for one seed only: a change of brandSeed or of the way tones are worked
    // out needs the whole table written anew. The application's own departures from the seed
    // belong in scheme(), so that this table stays comparable with the computed scheme.
    ColorScheme c;
    // QColor::fromRgb ignores the alpha byte and gives an opaque colour, so the six digits are
    // enough although the top byte is 0.
    c.primary = QColor::fromRgb(0x405F90);
    c.onPrimary = QColor::fromRgb(0xFFFFFF);
    c.primaryContainer = QColor::fromRgb(0xD6E3FF);
    c.onPrimaryContainer = QColor::fromRgb(0x001B3E);
    c.secondary = QColor::fromRgb(0x555F71);
    c.onSecondary = QColor::fromRgb(0xFFFFFF);
    c.secondaryContainer = QColor::fromRgb(0xD9E2F9);
    c.onSecondaryContainer = QColor::fromRgb(0x121C2B);
    c.tertiary = QColor::fromRgb(0x6F5575);
    c.onTertiary = QColor::fromRgb(0xFFFFFF);
    c.tertiaryContainer = QColor::fromRgb(0xF9D8FD);
    c.onTertiaryContainer = QColor::fromRgb(0x28132E);
    c.error = QColor::fromRgb(0xBA1A1A);
    c.onError = QColor::fromRgb(0xFFFFFF);
    c.errorContainer = QColor::fromRgb(0xFFDAD6);
    c.onErrorContainer = QColor::fromRgb(0x410002);
    c.surface = QColor::fromRgb(0xF9F9FF);
    c.onSurface = QColor::fromRgb(0x191C20);
    c.surfaceVariant = QColor::fromRgb(0xE0E2EC);
    c.onSurfaceVariant = QColor::fromRgb(0x44474E);
    c.surfaceDim = QColor::fromRgb(0xD9D9E0);
    c.surfaceBright = QColor::fromRgb(0xF9F9FF);
    c.surfaceContainerLowest = QColor::fromRgb(0xFFFFFF);
    c.surfaceContainerLow = QColor::fromRgb(0xF3F3FA);
    c.surfaceContainer = QColor::fromRgb(0xEDEDF4);
    c.surfaceContainerHigh = QColor::fromRgb(0xE7E8EE);
    c.surfaceContainerHighest = QColor::fromRgb(0xE2E2E9);
    c.outline = QColor::fromRgb(0x74777F);
    c.outlineVariant = QColor::fromRgb(0xC4C6CF);
    c.inverseSurface = QColor::fromRgb(0x2E3036);
    c.onInverseSurface = QColor::fromRgb(0xF0F0F7);
    c.inversePrimary = QColor::fromRgb(0xA9C7FF);
    // fill() has no row for this role, so a sheet cannot name it; it reaches the widgets through
    // QPalette::Shadow in lightTheme().
    c.shadow = QColor::fromRgb(0x000000);
    c.scrim = QColor::fromRgb(0x000000);
    c.surfaceTint = QColor::fromRgb(0x405F90);
    return c;
}
} // namespace

// The one source of colours for both palette and sheet. It is built at the first call and stays
// unchanged for the rest of the process, so callers may keep the reference. The language guards
// the initialisation, so first calls from two threads still build it once.
const ColorScheme &AppTheme::scheme()
{
    static const ColorScheme light = [] {
        ColorScheme scheme = brandSeedScheme();
        // These three replace the seed's tones, while their on- and container roles keep the
        // seed's values: secondary becomes #00838F but secondaryContainer stays #D9E2F9. Text on
        // them is still drawn in the seed's white, so a new value here must be dark enough to
        // carry it.
        scheme.secondary = QColor(0x00, 0x83, 0x8F);
        scheme.tertiary = QColor(0x55, 0x8B, 0x2F);
        scheme.error = QColor(0xC6, 0x28, 0x28);
        return scheme;
    }();
    return light;
}

// Puts the whole theme together as a value and installs nothing; applyStyle() does that. Each call
// fills the templates again, so a caller should keep the result instead of asking repeatedly.
AppTheme AppTheme::lightTheme()
{
    AppTheme theme;
    const ColorScheme &c = scheme();
    theme.colorScheme = c;
    // Fusion is built into Qt Widgets and draws from the palette on every platform, whereas native
    // styles may ignore palette colours.
    theme.styleName = QStringLiteral("Fusion");

    QPalette &p = theme.palette;
    // Every group is written, since a role left out in one would keep a default colour there.
    // Inactive equals Active, so a window does not change its colours when it loses the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c.surface);
        p.setColor(group, QPalette::WindowText, c.onSurface);
        p.setColor(group, QPalette::Base, c.surfaceContainerLowest);
        p.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
        p.setColor(group, QPalette::Text, c.onSurface);
        p.setColor(group, QPalette::Button, c.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, c.onSurface);
        p.setColor(group, QPalette::BrightText, c.error);
        p.setColor(group, QPalette::Highlight, c.primary);
        p.setColor(group, QPalette::HighlightedText, c.onPrimary);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::LinkVisited, c.primary);
        p.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, c.onInverseSurface);
        p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
        // The five roles from here to Shadow are what a style draws bevels and frames with. They
        // run from light to dark, #FFFFFF, #E7E8EE, #C4C6CF, #74777F and #000000, and a
        // replacement should keep that order.
        p.setColor(group, QPalette::Light, c.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, c.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, c.outlineVariant);
        p.setColor(group, QPalette::Dark, c.outline);
        p.setColor(group, QPalette::Shadow, c.shadow);
    }
    // A copy, so the fading below does not touch the shared scheme.
    QColor disabledText = c.onSurface;
    // The same 38 % as "@onSurface/38" in the sheet, so disabled text looks alike whether its
    // colour comes from a rule or from the palette.
    disabledText.setAlphaF(0.38f);
    // Has to follow the loop above, which writes the full text colour into the Disabled group as
    // well and would undo the fading.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);

    // Only the two templates go through fill(); the generated rules in between already hold
    // finished colours. The order of the parts is part of the look, because a later rule beats an
    // earlier one of equal weight.
    theme.styleSheet = fill(QString::fromUtf8(kSheet), c) + stateColors(c) + statusChipTints(c) +
                       fill(QString::fromUtf8(kPageSheet), c);
    return theme;
}

// Optional head start for the fonts: the work happens once per process, so the later call in
// applyFont() finds it done. If it is still running on another thread, that call waits for its end
// and does not load anything twice. Qt's font database needs the application object, so this must
// not come before it.
void AppTheme::prepare()
{
    AppFonts::ensureLoaded();
}

// The style goes first, because changing it can set the palette back to defaults; a palette set
// before would be lost. The sheet follows, and the widget at the end needs it in place to have it
// parsed.
void AppTheme::applyStyle(QApplication &app)
{
    const AppTheme theme = lightTheme();
    // The factory gives null for a name it does not know. The current style then stays, and
    // palette and sheet are still applied to it. Otherwise the application takes ownership of the
    // new style, so nothing is deleted here.
    if (auto *style = QStyleFactory::create(theme.styleName))
        app.setStyle(style);
    app.setPalette(theme.palette);
    // Widgets that already exist are restyled by this call, so it costs least before the first
    // window is built.
    app.setStyleSheet(theme.styleSheet);
    // The sheet is parsed at the first polish of a widget; this one takes that turn, so the
    // window's first layout does not. A bare widget resolves no font, so no font is taken
    // from the database before the application's own are in it.
    QWidget().ensurePolished();
}

// Kept apart from applyStyle() so that a caller can do the style's work while the fonts are still
// loading and wait for them only here.
void AppTheme::applyFont(QApplication &app)
{
    // Made once: after prepare() this costs nothing, without it they are made here, on this
    // thread (a thread of their own would only add its start to the wait).
    AppFonts::ensureLoaded();
    // The base size for widgets whose sheet rules name none; a rule with a font-size, such as the
    // 22px of titleLarge, overrides it. The weight is the default of AppFonts::text(),
    // QFont::Normal.
    app.setFont(AppFonts::text(14));
}

// Blocks until the fonts are loaded when prepare() has not run before.
void AppTheme::apply(QApplication &app)
{
    applyStyle(app);
    applyFont(app);
}

// To be called after a property named in a selector has changed, for example after setting error
// to true on a line edit: Qt does not match the selectors again by itself, and the field would
// keep its normal border. The widget must not be null.
void repolish(QWidget *widget)
{
    // Drops what the style had set up for the old property values, so it has to come before the
    // new polish.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Polishing need not cause a repaint, so one is asked for. It comes with the event loop, and
    // several calls before that are painted once.
    widget->update();
}
