/*
 * Shows the stored receipt as a PDF, with actions to mail it, correct or cancel the record, and
 * leave. The constructor builds everything and renders the receipt offer at once; refresh() later
 * updates only the shared parts and the mail button. The mail object is held by reference and
 * outlives the step, and its sendingChanged signal leads back into refresh().
 */
#include "features/weighing/presentation/widgets/steps/receipt_step.h"

#include "features/weighing/data/models/weighing_receipt_snapshot.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/receipt_mail.h"
#include "features/weighing/presentation/widgets/receipt_pdf_view.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stepparts;

ReceiptStep::ReceiptStep(const VisitStepContext &context, ReceiptMail &mail, QWidget *parent)
    : VisitStep(context, parent), m_mail(mail)
{
    column()->addWidget(headingBlock(u"4. Wiegeschein"_s,
                                     u"Der Wiegeschein wurde gespeichert und kann jederzeit "
                                     u"über die Wiegung erneut geöffnet werden."_s));
    const auto &offer = cubit().receiptOffer();
    // Without an offer, or with one that yields no receipt, the second notice is shown.
    const auto stored = offer ? receiptOf(*offer) : std::nullopt;
    column()->addWidget(
        noticeLabel(stored && stored->awaitsBilling()
                        ? u"Für Sammelabrechnung vorgemerkt. Es wurde keine Rechnung erstellt."_s
                        : u"Abrechnung im Testbetrieb. Keine echte Zahlung; lokaler Rechnungsentwurf."_s));
    column()->addWidget(recordActions());
    m_email = button(u"Wiegeschein per E-Mail senden"_s, u"mail"_s, "outlined");
    connect(m_email, &QPushButton::clicked, this, [this] { email(); });
    column()->addWidget(leftAligned(m_email));

    m_pdf = new ReceiptPdfView;
    column()->addWidget(m_pdf);
    // A retry asks the cubit for its offer again instead of keeping the one seen at construction.
    connect(m_pdf, &ReceiptPdfView::retryRequested, this, [this] { m_pdf->render(cubit().receiptOffer()); });
    m_pdf->render(offer);

    auto *done = button(u"Zur Waagenübersicht"_s, u"arrow_back"_s, "filled");
    connect(done, &QPushButton::clicked, this, &VisitStep::closeRequested);
    column()->addWidget(leftAligned(done));
    // With the step as receiver, the connection ends with the step although the mail object lives
    // on.
    connect(&m_mail, &ReceiptMail::sendingChanged, this, &ReceiptStep::refresh);
}

PdfPreview *ReceiptStep::preview() const
{
    return m_pdf->preview();
}

void ReceiptStep::email()
{
    // A missing record or client is passed on as an empty string.
    const auto &current = cubit().currentRecord();
    const auto c = client();
    m_mail.ask(current ? current->id : QString(), cubit().receiptOffer(), m_pdf->pdf(),
               c ? c->email : QString());
}

void ReceiptStep::refresh()
{
    VisitStep::refresh();
    // The state is read from the mail object and not kept here, so a step built during a send
    // shows it from its first refresh().
    const bool sending = m_mail.isSending();
    m_email->setText(sending ? u"Wird versendet …"_s : u"Wiegeschein per E-Mail senden"_s);
    m_email->setEnabled(!sending);
}
