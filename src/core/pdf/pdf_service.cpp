/*
 * Puts the program's PDF actions on top of PdfPlatform and turns its null pointers and result
 * codes into PdfServiceError with a text for the user. Reading, printing and page drawing go
 * through PdfPlatform::instance(), whose first use loads the module and may throw as well; saving
 * a file needs no module. preview builds its window around PdfPreview, whose buttons lead back to
 * print and saveAs here.
 */
#include "core/pdf/pdf_service.h"

#include "core/pdf/pdf_platform.h"
#include "core/pdf/pdf_preview.h"
#include "core/widgets/notices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>

namespace
{

const QString unreadable = QStringLiteral("Das PDF-Dokument kann nicht gelesen werden.");
const QString printerRefused = QStringLiteral("Der Drucker kann nicht angesprochen werden.");

// A point is 1/72 inch, so 595 x 842 points become 1190 x 1684 pixels at 144 dots per inch and
// keep their numbers at 72.
QSize pixelSize(const QSizeF &points, double dotsPerInch)
{
    return QSize(int(std::lround(points.width() * dotsPerInch / 72.0)),
                 int(std::lround(points.height() * dotsPerInch / 72.0)));
}

} // namespace

bool PdfService::canPrint()
{
    // A module that cannot be loaded counts as having no printer, so callers can ask this without
    // handling an error.
    try {
        return PdfPlatform::instance().hasPrinter();
    } catch (const PdfServiceError &) {
        return false;
    }
}

bool PdfService::canRaster()
{
    try {
        PdfPlatform::instance(); // QtPdf draws pages on every platform the program is built for
        return true;
    } catch (const PdfServiceError &) {
        return false;
    }
}

std::unique_ptr<PdfPages> PdfService::open(const QByteArray &pdf)
{
    auto pages = PdfPlatform::instance().open(pdf);
    if (!pages)
        throw PdfServiceError(unreadable);
    return pages;
}

QImage PdfService::renderFirstPage(const QByteArray &pdf, double dotsPerInch)
{
    const auto pages = open(pdf);
    // Page 0 exists here, because the platform returns no document for a PDF without pages.
    const QImage image = pages->render(0, pixelSize(pages->pagePointSize(0), dotsPerInch));
    if (image.isNull())
        throw PdfServiceError(QStringLiteral("Die erste Seite kann nicht dargestellt werden."));
    return image;
}

void PdfService::writeFile(const QString &path, const QByteArray &pdf)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The chain
    // stops at the first failure, a short write included, and an existing file then keeps its old
    // content.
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
    // Throws on failure, so a returned path means the file has been written. An empty optional
    // stands for a cancelled dialog only.
    writeFile(path, pdf);
    return path;
}

bool PdfService::print(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    switch (PdfPlatform::instance().print(parent, pdf, jobName)) {
    case PdfPlatform::Printed::yes:
        return true;
    case PdfPlatform::Printed::cancelled:
        return false;
    case PdfPlatform::Printed::unreadable:
        throw PdfServiceError(unreadable);
    // Leaves the switch for the throw below it, which also ends the function for the compiler.
    case PdfPlatform::Printed::printerRefused:
        break;
    }
    throw PdfServiceError(printerRefused);
}

QDialog *PdfService::openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    // This call returns while the dialog is still open, so the parent may be gone by the time the
    // printer refuses. The QPointer is then null and no notice is shown.
    QDialog *dialog =
        PdfPlatform::instance().openPrintDialog(parent, pdf, jobName, [parent = QPointer<QWidget>(parent)] {
            if (parent)
                Notices::show(parent, printerRefused);
        });
    if (!dialog)
        throw PdfServiceError(unreadable);
    return dialog;
}

void PdfService::preview(QWidget *parent, const QByteArray &pdf, const QString &fileName)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(fileName);
    dialog.resize(720, 900);
    auto *layout = new QVBoxLayout(&dialog);
    auto *pages = new PdfPreview(&dialog);
    // Throws for unreadable bytes before exec(), so no empty window appears and the caller gets
    // the error.
    pages->setPdf(pdf, fileName);
    layout->addWidget(pages, 1);

    auto *buttons = new QDialogButtonBox(&dialog);
    auto *closeButton = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    closeButton->setAccessibleName(closeButton->text());
    layout->addWidget(buttons);
    QObject::connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Blocks until the window is closed; the dialog lives on the stack and takes its child widgets
    // with it.
    dialog.exec();
}
