#include "core/pdf/pdf_service.h"

#include "core/pdf/pdf_preview.h"
#include "core/widgets/notices.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace
{

// A document over the bytes; the buffer must outlive it.
void load(QPdfDocument &document, QBuffer &buffer)
{
    // Bytes that are plainly no PDF never reach the reader, which keeps memory of a failed load.
    if (!buffer.data().startsWith("%PDF-"))
        throw PdfServiceError(QStringLiteral("Das PDF-Dokument kann nicht gelesen werden."));
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw PdfServiceError(QStringLiteral("Das PDF-Dokument kann nicht gelesen werden."));
}

QSize pixelSize(const QSizeF &points, double dotsPerInch)
{
    return QSize(int(std::lround(points.width() * dotsPerInch / 72.0)),
                 int(std::lround(points.height() * dotsPerInch / 72.0)));
}

} // namespace

bool PdfService::canPrint()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool PdfService::canRaster()
{
    return true; // QtPdf draws pages on every platform the program is built for
}

QImage PdfService::renderFirstPage(const QByteArray &pdf, double dotsPerInch)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    load(document, buffer);
    const QImage image = document.render(0, pixelSize(document.pagePointSize(0), dotsPerInch));
    if (image.isNull())
        throw PdfServiceError(QStringLiteral("Die erste Seite kann nicht dargestellt werden."));
    return image;
}

void PdfService::writeFile(const QString &path, const QByteArray &pdf)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw PdfServiceError(QStringLiteral("Die Datei kann nicht gespeichert werden: ") + path +
                              QStringLiteral(" (") + file.errorString() + u')');
}

std::optional<QString> PdfService::saveAs(QWidget *parent, const QByteArray &pdf, const QString &fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Speichern unter"),
                                     QDir(folder).filePath(fileName), QStringLiteral("PDF-Dokument (*.pdf)"));
    if (path.isEmpty())
        return std::nullopt;
    writeFile(path, pdf);
    return path;
}

namespace
{

// Every page the printer's range names, each fitted into the printable area.
void printPages(QPrinter &printer, QPdfDocument &document)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw PdfServiceError(QStringLiteral("Der Drucker kann nicht angesprochen werden."));
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : document.pageCount() - 1;
    const QRect target = painter.viewport();
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // Fit the page into the printable area, keeping its proportions.
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize size(int(points.width() * scale), int(points.height() * scale));
        painter.drawImage(QRect(target.topLeft(), size), document.render(page, size));
    }
    painter.end();
}

// What an open print dialog prints from; it lives as long as the dialog.
class PrintJob : public QObject
{
public:
    PrintJob(const QByteArray &pdf, QObject *parent) : QObject(parent), m_bytes(pdf), m_buffer(&m_bytes)
    {
        load(m_document, m_buffer);
    }
    QPrinter &printer() { return m_printer; }
    QPdfDocument &document() { return m_document; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
    QPrinter m_printer{QPrinter::HighResolution};
};

} // namespace

bool PdfService::print(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    load(document, buffer);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, document.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printPages(printer, document);
    return true;
}

QPrintDialog *PdfService::openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    auto job = std::make_unique<PrintJob>(pdf, nullptr);
    job->printer().setDocName(jobName);
    auto *dialog = new QPrintDialog(&job->printer(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinMax(1, job->document().pageCount());
    PrintJob *owned = job.release();
    owned->setParent(dialog);
    QObject::connect(dialog, &QDialog::accepted, owned, [owned, parent = QPointer<QWidget>(parent)] {
        try {
            printPages(owned->printer(), owned->document());
        } catch (const PdfServiceError &error) {
            if (parent)
                Notices::show(parent, QString::fromUtf8(error.what()));
        }
    });
    dialog->open();
    return dialog;
}

void PdfService::preview(QWidget *parent, const QByteArray &pdf, const QString &fileName)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(fileName);
    dialog.resize(720, 900);
    auto *layout = new QVBoxLayout(&dialog);
    auto *pages = new PdfPreview(&dialog);
    pages->setPdf(pdf, fileName);
    layout->addWidget(pages, 1);

    auto *buttons = new QDialogButtonBox(&dialog);
    auto *closeButton = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    closeButton->setAccessibleName(closeButton->text());
    layout->addWidget(buttons);
    QObject::connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
}
