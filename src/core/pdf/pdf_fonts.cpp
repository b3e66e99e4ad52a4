/*
 * Turns font files into family names Qt can draw with. Each path goes through registerFace, which
 * reads the file, registers its bytes and returns the first family found in them. Results are kept
 * by content hash for the whole process, so identical bytes under another path give the same
 * family. Every failure is thrown as PdfAssetError with the path in the message.
 */
#include "core/pdf/pdf_fonts.h"

#include "core/config/program_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace
{

// One registration per distinct file content: registering again on every document would grow the
// font database, and removing a face invalidates every font cache of the running program.
QString registerFace(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw PdfAssetError(QStringLiteral("Schriftdatei fehlt: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfAssetError(QStringLiteral("Schriftdatei nicht lesbar: ") + path);
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        throw PdfAssetError(QStringLiteral("Schriftdatei ist leer: ") + path);

    static QHash<QByteArray, QString> registered;
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    if (const auto found = registered.constFind(key); found != registered.constEnd())
        return *found;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // The id is -1 for data Qt cannot use as a font; the empty list then takes the same error path
    // as a font without families. Nothing is stored in that case, so a later call tries again.
    const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PdfAssetError(QStringLiteral("Schriftdatei enthält keine Schrift: ") + path);
    registered.insert(key, families.first());
    return families.first();
}

} // namespace

PdfFonts PdfFonts::fromFiles(const QString &regularPath, const QString &boldPath)
{
    PdfFonts fonts;
    fonts.regularFamily = registerFace(regularPath);
    fonts.boldFamily = registerFace(boldPath);
    return fonts;
}

QString pdfFontDir()
{
    return programfiles::dataDir() + QStringLiteral("/fonts");
}
