#pragma once
#include <QFont>
#include <QString>

// The application's own fonts: Noto Sans for text, the two Material Icons faces for icons. They come
// from the assets folder and are registered once per process, on first use.
class AppFonts
{
public:
    static void ensureLoaded();

    static QString textFamily();            // "Noto Sans"
    static QString iconFamily(bool filled); // "Material Icons" / "Material Icons Outlined"

    // Noto Sans at a pixel size (sizes are logical pixels, as everywhere in the look).
    static QFont text(int pixelSize, QFont::Weight weight = QFont::Normal);
};
