#pragma once
// What the program does with a finished PDF: show it, print it, save it under a given file name,
// and turn its first page into an image. Shared by the weighing screens, the offer pages and the
// self-test.
#include "core/pdf/pdf_platform.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class QDialog;
class QWidget;

class PdfServiceError : public std::runtime_error
{
public:
    explicit PdfServiceError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class PdfService
{
public:
    // Whether this workstation has a printer to send a document to.
    static bool canPrint();
    // Whether PDF pages can be turned into images here.
    static bool canRaster();

    // The document's pages; throws PdfServiceError for bytes that are no readable PDF.
    static std::unique_ptr<PdfPages> open(const QByteArray &pdf);

    // The first page as an image at the given resolution; throws PdfServiceError for bytes that
    // are no readable PDF or a page that cannot be drawn.
    static QImage renderFirstPage(const QByteArray &pdf, double dotsPerInch = 72);

    // A modal window showing the pages, with print and save-as buttons.
    static void preview(QWidget *parent, const QByteArray &pdf, const QString &fileName);
    // The print dialog, then every page to the chosen printer. False when the user cancelled.
    static bool print(QWidget *parent, const QByteArray &pdf, const QString &jobName);
    // The same print dialog opened with open(), so that nothing waits for it: on acceptance every
    // page goes to the chosen printer. The dialog deletes itself when it closes. Throws
    // PdfServiceError for bytes that are no readable PDF, before any dialog opens.
    static QDialog *openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName);
    // The file dialog proposing fileName; the path written, none when the user cancelled.
    // Throws PdfServiceError when the file cannot be written.
    static std::optional<QString> saveAs(QWidget *parent, const QByteArray &pdf, const QString &fileName);

    // Writes the bytes to the path, replacing a file there; throws PdfServiceError on failure.
    static void writeFile(const QString &path, const QByteArray &pdf);
};
