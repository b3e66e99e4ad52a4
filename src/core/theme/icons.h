#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

enum class IconStyle { Outlined, Filled };

// Material Icons drawn from the icon fonts by ligature name ("map", "local_shipping", ...).
// Pixmaps are cached per name, colour, size, face and device pixel ratio.
class Icons
{
public:
    // Draws itself at whatever size and pixel ratio a control asks for; disabled controls get the
    // glyph at 38 % opacity.
    static QIcon icon(const QString &ligature, const QColor &color, int size = 24,
                      IconStyle style = IconStyle::Outlined);
    // size is in logical pixels; devicePixelRatio 0 takes the primary screen's.
    static QPixmap pixmap(const QString &ligature, const QColor &color, int size = 24,
                          IconStyle style = IconStyle::Outlined, qreal devicePixelRatio = 0);
    // The font that draws the ligatures of one face at a pixel size.
    static QFont font(IconStyle style, int pixelSize);
};
