// The PDF reader (QtPdf) and the printing system (QtPrintSupport) behind PdfPlatform, built as a
// module of its own that the program loads at its first PDF.
#include "core/pdf/pdf_platform.h"

#include <QBuffer>
#include <QDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace
{

class QtPdfPages : public PdfPages
{
public:
    // Bytes that are plainly no PDF never reach the reader, which keeps memory of a failed load.
    bool load(const QByteArray &pdf)
    {
        if (!pdf.startsWith("%PDF-"))
            return false;
        m_bytes = pdf;
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
        return m_document.status() == QPdfDocument::Status::Ready && m_document.pageCount() > 0;
    }

    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    QImage render(int page, QSize size) override { return m_document.render(page, size); }

private:
    // declared in this order so that the document, which reads the buffer, goes first
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

std::unique_ptr<QtPdfPages> openPages(const QByteArray &pdf)
{
    auto pages = std::make_unique<QtPdfPages>();
    if (!pages->load(pdf))
        return nullptr;
    return pages;
}

// Every page the printer's range names, each fitted into the printable area; false when the
// printer cannot be reached.
bool printPages(QPrinter &printer, PdfPages &pages)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? printer.toPage() - 1 : pages.pageCount() - 1;
    const QRect target = painter.viewport();
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        const QSizeF points = pages.pagePointSize(page);
        // Fit the page into the printable area, keeping its proportions.
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize size(int(points.width() * scale), int(points.height() * scale));
        painter.drawImage(QRect(target.topLeft(), size), pages.render(page, size));
    }
    painter.end();
    return true;
}

// What an open print dialog prints from; it lives as long as the dialog.
class PrintJob : public QObject
{
public:
    PrintJob(std::unique_ptr<QtPdfPages> pages, QObject *parent) : QObject(parent), m_pages(std::move(pages))
    {
    }
    QPrinter &printer() { return m_printer; }
    PdfPages &pages() { return *m_pages; }

private:
    std::unique_ptr<QtPdfPages> m_pages;
    QPrinter m_printer{QPrinter::HighResolution};
};

class QtPdfPlatform : public PdfPlatform
{
public:
    std::unique_ptr<PdfPages> open(const QByteArray &pdf) override { return openPages(pdf); }

    bool hasPrinter() override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    Printed print(QWidget *parent, const QByteArray &pdf, const QString &jobName) override
    {
        const auto pages = openPages(pdf);
        if (!pages)
            return Printed::unreadable;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(jobName);
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, pages->pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return Printed::cancelled;
        return printPages(printer, *pages) ? Printed::yes : Printed::printerRefused;
    }

    QDialog *openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                             std::function<void()> printerRefused) override
    {
        auto pages = openPages(pdf);
        if (!pages)
            return nullptr;
        auto *job = new PrintJob(std::move(pages), nullptr);
        job->printer().setDocName(jobName);
        auto *dialog = new QPrintDialog(&job->printer(), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setMinMax(1, job->pages().pageCount());
        job->setParent(dialog);
        QObject::connect(dialog, &QDialog::accepted, job, [job, printerRefused = std::move(printerRefused)] {
            if (!printPages(job->printer(), job->pages()) && printerRefused)
                printerRefused();
        });
        dialog->open();
        return dialog;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT PdfPlatform *brantelPdfPlatform()
{
    static QtPdfPlatform platform;
    return &platform;
}
