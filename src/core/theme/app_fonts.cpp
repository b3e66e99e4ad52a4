#include "core/theme/app_fonts.h"

#include "core/config/program_files.h"

#include <QDir>
#include <QFontDatabase>
#include <QtDebug>

namespace
{

struct Families {
    QString text = QStringLiteral("Noto Sans");
    QString iconsFilled = QStringLiteral("Material Icons");
    QString iconsOutlined = QStringLiteral("Material Icons Outlined");
};

// Registers a font file and gives the family it declares (empty when the file could not be loaded).
QString addFont(const QString &fileName)
{
    const QString path = QDir(programfiles::dataDir() + QStringLiteral("/fonts")).filePath(fileName);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("Schrift nicht geladen: %s", qPrintable(path));
        return {};
    }
    return families.first();
}

const Families &families()
{
    static const Families loaded = [] {
        Families f;
        addFont(QStringLiteral("NotoSans-Regular.ttf"));
        addFont(QStringLiteral("NotoSans-Bold.ttf"));
        if (const auto family = addFont(QStringLiteral("material-icons.ttf")); !family.isEmpty())
            f.iconsFilled = family;
        if (const auto family = addFont(QStringLiteral("material-icons-outlined.ttf")); !family.isEmpty())
            f.iconsOutlined = family;
        // Reads the system's fonts into the font database now, which the first text would do
        // otherwise: at start-up this overlaps the secure store's answer instead of delaying the window.
        if (!QFontDatabase::hasFamily(f.text))
            qWarning("Schrift fehlt: %s", qPrintable(f.text));
        return f;
    }();
    return loaded;
}

} // namespace

void AppFonts::ensureLoaded()
{
    families();
}

QString AppFonts::textFamily()
{
    return families().text;
}

QString AppFonts::iconFamily(bool filled)
{
    return filled ? families().iconsFilled : families().iconsOutlined;
}

QFont AppFonts::text(int pixelSize, QFont::Weight weight)
{
    QFont font(textFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
