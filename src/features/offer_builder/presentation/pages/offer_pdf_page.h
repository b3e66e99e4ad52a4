#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>

class AppBar;
class PdfPreview;

// An offer's PDF over the whole window: "Angebot" with printing and saving under the file name
// for the issued document, "Entwurf – Vorschau" without any action for a draft preview. The back
// arrow closes it. Opened with open(); deletes itself once closed.
class OfferPdfPage : public QDialog
{
    Q_OBJECT
public:
    // Throws PdfServiceError for bytes that are no readable PDF; nothing is shown then.
    OfferPdfPage(QWidget *parent, const QByteArray &pdf, bool issued, const QString &fileName);

    bool isIssued() const { return m_issued; }
    AppBar *appBar() const { return m_bar; }
    PdfPreview *preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_issued;
    AppBar *m_bar;
    PdfPreview *m_preview;
};
