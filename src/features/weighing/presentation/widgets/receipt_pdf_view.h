#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class PdfPreview;

// The receipt of a visit as its PDF: a spinner while it is drawn, then the preview (with its own
// print and save), or why it could not be drawn and a button to draw it again.
class ReceiptPdfView : public QWidget
{
    Q_OBJECT
public:
    explicit ReceiptPdfView(QWidget *parent = nullptr);

    // Draws the receipt on the next turn of the event loop, so the spinner shows first; none: the
    // receipt is gone.
    void render(std::optional<OfferModel> receipt);
    // The drawn PDF; empty until it is drawn.
    QByteArray pdf() const { return m_pdf; }
    PdfPreview *preview() const;

    // The PDF of the receipt; throws when there is none or it cannot be laid out.
    static QByteArray build(const std::optional<OfferModel> &receipt);
    // The receipt's number and ".pdf", or "Wiegeschein.pdf".
    static QString fileName(const OfferModel &receipt);

Q_SIGNALS:
    // "PDF erneut erstellen" was pressed.
    void retryRequested();

private:
    void draw(std::optional<OfferModel> receipt, int generation);
    void clear();

    QByteArray m_pdf;
    int m_generation = 0;
    QPointer<PdfPreview> m_preview;
};
