#pragma once
// Reads a generated PDF back the way a viewer does. The text layer's blanks and line breaks depend
// on the reader's guesses (one page may come back a character per line), so texts are compared
// with every white space removed: squash() both sides.
#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>

namespace testsupport
{

inline QString squash(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

// Each page's text, squashed; empty when the bytes are no readable PDF.
inline QStringList pdfPageTexts(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QStringList pages;
    if (document.status() != QPdfDocument::Status::Ready)
        return pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(squash(document.getAllText(page).text()));
    return pages;
}

} // namespace testsupport
