#pragma once
// The TrueType faces a generated PDF embeds. They come from files the program ships; a missing
// or broken file is an error, never a quiet fall back to whatever the system has.
#include <QString>
#include <stdexcept>

class PdfAssetError : public std::runtime_error
{
public:
    explicit PdfAssetError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The registered families of one regular and one bold face.
struct PdfFonts {
    QString regularFamily;
    QString boldFamily;

    // Reads both files now (every call) and registers their faces with the font database.
    // Throws PdfAssetError when a file is missing, unreadable or holds no font.
    static PdfFonts fromFiles(const QString &regularPath, const QString &boldPath);
};

// The folder of the program's own font files.
QString pdfFontDir();
