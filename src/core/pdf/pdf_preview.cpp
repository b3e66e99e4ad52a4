#include "core/pdf/pdf_preview.h"

#include "core/pdf/pdf_service.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PdfPreview::PdfPreview(QWidget *parent, int maxPageWidth)
    : QWidget(parent), m_buffer(new QBuffer(this)), m_document(new QPdfDocument(this)),
      m_view(new QPdfView(this)), m_print(new QPushButton(u"Drucken"_s, this)),
      m_save(new QPushButton(u"Speichern unter …"_s, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    if (maxPageWidth > 0) {
        // Narrower than the page width the view shrinks with the window; wider it stops there.
        m_view->setMaximumWidth(maxPageWidth);
    }
    layout->addWidget(m_view, 1, Qt::AlignHCenter);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto *button : {m_print, m_save}) {
        button->setProperty("variant", "outlined");
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, [this] {
        try {
            PdfService::print(this, m_pdf, m_fileName);
        } catch (const std::exception &error) {
            QMessageBox::warning(this, u"Drucken"_s, QString::fromUtf8(error.what()));
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        try {
            PdfService::saveAs(this, m_pdf, m_fileName);
        } catch (const std::exception &error) {
            QMessageBox::warning(this, u"Speichern unter"_s, QString::fromUtf8(error.what()));
        }
    });
    m_print->setEnabled(false);
    m_save->setEnabled(false);
}

PdfPreview::~PdfPreview()
{
    m_view->setDocument(nullptr);
}

void PdfPreview::clear()
{
    m_view->setDocument(nullptr);
    m_document->close();
    m_buffer->close();
    m_pdf.clear();
    m_print->setEnabled(false);
    m_save->setEnabled(false);
}

void PdfPreview::setPdf(const QByteArray &pdf, const QString &fileName)
{
    clear();
    // Bytes that are plainly no PDF never reach the reader, which keeps memory of a failed load.
    if (!pdf.startsWith("%PDF-"))
        throw PdfServiceError(u"Das PDF-Dokument kann nicht gelesen werden."_s);
    m_bytes = pdf;
    m_buffer->setBuffer(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer);
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() < 1) {
        clear();
        throw PdfServiceError(u"Das PDF-Dokument kann nicht gelesen werden."_s);
    }
    m_pdf = pdf;
    m_fileName = fileName;
    m_view->setAccessibleName(fileName);
    m_view->setDocument(m_document);
    m_print->setEnabled(true);
    m_save->setEnabled(true);
}

int PdfPreview::pageCount() const
{
    return m_pdf.isEmpty() ? 0 : m_document->pageCount();
}
