/*
 * Shows a receipt as a PDF in two stages: render() empties the widget, puts up a spinner and
 * queues draw(), which builds the document and swaps in the preview. A generation counter shared
 * by both lets a later render() cancel a queued drawing. A failure ends in a notice with a button
 * that only emits retryRequested(), so the owner has to call render() again.
 */
#include "features/weighing/presentation/widgets/receipt_pdf_view.h"

#include "core/pdf/pdf_preview.h"
#include "core/widgets/progress_spinner.h"
#include "features/weighing/data/models/weighing_receipt_snapshot.h"
#include "features/weighing/domain/weighing_calculation.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"
#include "features/weighing/services/weighing_receipt.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReceiptPdfView::ReceiptPdfView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QByteArray ReceiptPdfView::build(const std::optional<OfferModel> &receipt)
{
    if (!receipt)
        throw WeighingFormatError(u"Der Wiegeschein ist nicht mehr vorhanden."_s);
    return WeighingReceipt::build(*receipt);
}

QString ReceiptPdfView::fileName(const OfferModel &receipt)
{
    const auto stored = receiptOf(receipt);
    return stored && stored->receiptNumber && !stored->receiptNumber->isEmpty()
               ? *stored->receiptNumber + u".pdf"_s
               : u"Wiegeschein.pdf"_s;
}

PdfPreview *ReceiptPdfView::preview() const
{
    return m_preview;
}

void ReceiptPdfView::clear()
{
    // takeAt() only detaches the layout item; the widget it holds has to be deleted separately.
    while (auto *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ReceiptPdfView::render(std::optional<OfferModel> receipt)
{
    // Two render() calls before the event loop turns queue generations 1 and 2; the first draw()
    // then finds 1 != 2 and returns.
    const int generation = ++m_generation;
    m_pdf.clear();
    clear();
    layout()->addWidget(new ProgressSpinner);
    layout()->setAlignment(Qt::AlignHCenter);
    // the drawing takes a tenth of a second
    QTimer::singleShot(0, this,
                       [this, receipt = std::move(receipt), generation] { draw(receipt, generation); });
}

void ReceiptPdfView::draw(std::optional<OfferModel> receipt, int generation)
{
    if (generation != m_generation)
        return;
    QString failure;
    try {
        const QByteArray pdf = build(receipt);
        // Without a parent until it has loaded the PDF, so the spinner stays up and the inner
        // catch must delete it.
        auto *preview = new PdfPreview(nullptr, 780);
        preview->setFixedHeight(650);
        try {
            // Dereferencing is valid here because build() has already thrown for a missing
            // receipt.
            preview->setPdf(pdf, fileName(*receipt));
        } catch (...) {
            delete preview;
            throw;
        }
        clear();
        m_pdf = pdf;
        m_preview = preview;
        layout()->addWidget(preview);
        return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    clear();
    layout()->addWidget(
        stepparts::noticeLabel(u"Der Wiegeschein konnte nicht angezeigt werden: "_s + failure, true));
    auto *again = stepparts::button(u"PDF erneut erstellen"_s, u"refresh"_s, "outlined");
    connect(again, &QPushButton::clicked, this, &ReceiptPdfView::retryRequested);
    layout()->addWidget(stepparts::leftAligned(again));
}
