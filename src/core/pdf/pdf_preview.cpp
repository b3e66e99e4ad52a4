/*
 * Shows a PDF as a scrolling column of page pictures with print and save buttons below. setPdf
 * opens the document, adds one label per page and lets drawPages fill the labels at the width
 * pageWidth allows; a resize only queues another drawPages. The label at index i belongs to page i
 * of the open document, so clear drops labels, document and bytes together. Printing and saving
 * work on the bytes kept from setPdf, not on the pictures.
 */
#include "core/pdf/pdf_preview.h"

#include "core/pdf/pdf_platform.h"
#include "core/pdf/pdf_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

PdfPreview::PdfPreview(QWidget *parent, int maxPageWidth)
    : QWidget(parent), m_maxPageWidth(maxPageWidth), m_scroll(new QScrollArea(this)),
      m_print(new QPushButton(u"Drucken"_s, this)), m_save(new QPushButton(u"Speichern unter …"_s, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *sheet = new QWidget;
    sheet->setObjectName(u"pdfPages"_s);
    m_column = new QVBoxLayout(sheet);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(12);
    m_column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(sheet);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto *button : {m_print, m_save}) {
        button->setProperty("variant", "outlined");
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, [this] {
        // The error is shown here because an exception must not leave a slot and run into Qt's
        // event loop.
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

// Defined here because the header only declares PdfPages, and destroying the unique_ptr needs the
// complete type.
PdfPreview::~PdfPreview() = default;

void PdfPreview::clear()
{
    // Deleting a label also takes it out of the column layout, so the layout needs no clean-up of
    // its own.
    qDeleteAll(m_pages);
    m_pages.clear();
    m_document.reset();
    m_pdf.clear();
    // pageWidth never returns less than 120, so 0 matches no real width and the next document is
    // drawn even when the preview has not changed size.
    m_drawnWidth = 0;
    m_print->setEnabled(false);
    m_save->setEnabled(false);
}

void PdfPreview::setPdf(const QByteArray &pdf, const QString &fileName)
{
    // Cleared before opening: when open throws, the old pages are gone, both buttons are disabled
    // and m_pdf is still empty.
    clear();
    m_document = PdfService::open(pdf); // throws for bytes that are no readable PDF
    m_pdf = pdf;
    m_fileName = fileName;
    m_scroll->setAccessibleName(fileName);
    for (int i = 0; i < m_document->pageCount(); ++i) {
        auto *page = new QLabel;
        page->setAccessibleName(u"Seite %1"_s.arg(i + 1));
        page->setAlignment(Qt::AlignCenter);
        m_column->addWidget(page, 0, Qt::AlignHCenter);
        m_pages.append(page);
    }
    drawPages();
    m_print->setEnabled(true);
    m_save->setEnabled(true);
}

int PdfPreview::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

int PdfPreview::pageWidth() const
{
    // The 16 is the column's left and right margin of 8 each. With a viewport of 700 and a scroll
    // bar hint of 14 the room is 670; a maximum of 600 gives 600, a maximum of 0 means no limit
    // and gives 670.
    const int room = m_scroll->viewport()->width() - 16 - m_scroll->verticalScrollBar()->sizeHint().width();
    const int width = m_maxPageWidth > 0 ? std::min(room, m_maxPageWidth) : room;
    return std::max(width, 120);
}

void PdfPreview::drawPages()
{
    // Reset before the early returns, so that a later resize can queue a redraw even when this
    // call draws nothing.
    m_redrawQueued = false;
    if (!m_document)
        return;
    const int width = pageWidth();
    if (width == m_drawnWidth)
        return;
    m_drawnWidth = width;
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < m_pages.size(); ++i) {
        const QSizeF points = m_document->pagePointSize(i);
        // The height follows the page's own proportions: 595 x 842 points at width 600 give 600 x
        // 849. On a screen with ratio 2 the picture is rendered at 1200 x 1698 pixels and still
        // takes up 600 x 849.
        const QSize logical(width, int(std::lround(points.height() * width / points.width())));
        QImage image = m_document->render(i, logical * ratio);
        image.setDevicePixelRatio(ratio);
        m_pages[i]->setPixmap(QPixmap::fromImage(image));
        m_pages[i]->setFixedSize(logical + QSize(2, 2)); // room for the sheet's border
    }
}

void PdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Once per burst of resizes, after the layout has settled.
    if (!m_redrawQueued && !m_pdf.isEmpty()) {
        m_redrawQueued = true;
        // With this as the context object, the call is dropped when the preview is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { drawPages(); });
    }
}
