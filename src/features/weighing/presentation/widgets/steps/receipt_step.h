#pragma once
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include <QPointer>

class PdfPreview;
class ReceiptMail;
class ReceiptPdfView;

// "4. Wiegeschein": the stored receipt as a PDF, its e-mail, and the way back to the overview.
class ReceiptStep : public VisitStep
{
    Q_OBJECT
public:
    // mail outlives the step: a send still running is told when it ends.
    ReceiptStep(const VisitStepContext &context, ReceiptMail &mail, QWidget *parent = nullptr);

    void refresh() override;
    // The preview once the PDF is shown, else null.
    PdfPreview *preview() const;

private:
    void email();

    ReceiptMail &m_mail;
    ReceiptPdfView *m_pdf;
    QPointer<QPushButton> m_email;
};
