#pragma once
// The PDF reader and the printing system. Both live in a module of their own
// (module/pdf_module.cpp, built as brantel_pdf), loaded when a PDF is first shown, printed or
// turned into an image. The sign-in page and most screens need neither: linked into the program,
// the reader, the printing library and theirs were loaded and relocated at every start, some
// 0.8 MiB of the first frame's memory.
//
// The module links Qt alone, none of the program's libraries, so that nothing of the program
// exists twice; it throws nothing across the boundary.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

// A readable PDF of at least one page, open over its own copy of the bytes.
class PdfPages
{
public:
    virtual ~PdfPages() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // A null image when the page cannot be drawn.
    virtual QImage render(int page, QSize size) = 0;
};

class PdfPlatform
{
public:
    enum class Printed { yes, cancelled, unreadable, printerRefused };

    virtual ~PdfPlatform() = default;

    // nullptr for bytes that are no readable PDF or have no page.
    virtual std::unique_ptr<PdfPages> open(const QByteArray &pdf) = 0;
    virtual bool hasPrinter() = 0;
    // The print dialog, run modally, then every page the user chose to the printer.
    virtual Printed print(QWidget *parent, const QByteArray &pdf, const QString &jobName) = 0;
    // The same dialog opened with open(); it deletes itself when it closes. On acceptance every
    // chosen page goes to the printer, and printerRefused is called when the printer cannot be
    // reached. nullptr, and no dialog, for bytes that are no readable PDF.
    virtual QDialog *openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                                     std::function<void()> printerRefused) = 0;

    // The module's platform, loaded at the first call and kept for the process. Throws
    // PdfServiceError when the module cannot be loaded.
    static PdfPlatform &instance();
};

// The module's one entry point, exported unmangled as "brantelPdfPlatform".
using BrantelPdfPlatformEntry = PdfPlatform *(*)();
