/*
 * Sends a visit's receipt by e-mail: ask checks that the offer holds a receipt and requests the
 * address, then send builds the PDF if needed, hands all to the cubit and reports the outcome as a
 * notice. m_sending admits one sending at a time, and sendingChanged marks its start and end. The
 * request id lives across attempts until forget clears it.
 */
#include "features/weighing/presentation/widgets/receipt_mail.h"

#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/widgets/notices.h"
#include "features/weighing/data/models/weighing_receipt_snapshot.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/ask_text_dialog.h"
#include "features/weighing/presentation/widgets/receipt_pdf_view.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

using namespace Qt::StringLiterals;

ReceiptMail::ReceiptMail(std::shared_ptr<WeighingFormCubit> cubit, QWidget *owner)
    : QObject(owner), m_cubit(std::move(cubit)), m_owner(owner)
{
}

void ReceiptMail::forget()
{
    m_requestId.reset();
    m_requestAddress.clear();
}

void ReceiptMail::ask(QString recordId, std::optional<OfferModel> receipt, QByteArray pdf,
                      QString clientEmail)
{
    if (m_sending)
        return;
    const auto stored = receipt ? receiptOf(*receipt) : std::nullopt;
    // Covers a missing offer as well as one without receipt data. Past this point receipt surely
    // holds a value, so it can be dereferenced for the answer below.
    if (!stored) {
        Notices::show(m_owner, u"Kein Wiegeschein zum Versenden vorhanden."_s, NoticeKind::Error);
        return;
    }
    // The address kept in the receipt goes first; the caller's one is used only when the receipt
    // has none.
    const QString proposal = stored->clientEmail.value_or(clientEmail);
    QPointer<ReceiptMail> self(this);
    askText(
        m_owner, u"Wiegeschein als PDF versenden"_s, u"Empfänger-E-Mail"_s, proposal, u"Abbrechen"_s,
        u"E-Mail jetzt senden"_s,
        [](const QString &text) -> std::optional<QString> {
            static const QRegularExpression address(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
            const QString trimmed = text.trimmed();
            // Requires one at sign with text on both sides and a dot within the part after it; no
            // blanks inside. Otherwise the dialog stays open.
            if (address.match(trimmed).hasMatch())
                return trimmed;
            return std::nullopt;
        },
        [self, recordId, receipt = *receipt, pdf](QString to) {
            if (self)
                launch(self->send(recordId, receipt, pdf, std::move(to)));
        },
        Qt::ImhEmailCharactersOnly);
}

QCoro::Task<> ReceiptMail::send(QString recordId, OfferModel receipt, QByteArray pdf, QString to)
{
    // Checked again, because time passes between the question and its answer.
    if (m_sending)
        co_return;
    QPointer<ReceiptMail> self(this);
    m_sending = true;
    Q_EMIT sendingChanged();
    // A repeat to the same address keeps its request id, so the attempts can be recognised as one
    // request; another address gets a new id.
    if (!m_requestId || m_requestAddress != to)
        m_requestId = weighingflow::newRequestId();
    m_requestAddress = to;
    const auto stored = receiptOf(receipt);
    // A copy of its own, so the cubit outlives the wait even if this object is deleted meanwhile.
    const std::shared_ptr<WeighingFormCubit> cubit = m_cubit;
    QString failure;
    try {
        // Inside the try, so a failed build is reported like a failed sending.
        if (pdf.isEmpty())
            pdf = ReceiptPdfView::build(receipt);
        ReceiptEmail email{.to = to,
                           .pdf = pdf,
                           .requestId = *m_requestId,
                           .receiptNumber = stored ? stored->receiptNumber : std::nullopt,
                           .receiptCreatedAt = stored ? stored->createdAt : std::nullopt};
        co_await cubit->emailReceipt(recordId, std::move(email));
    } catch (...) {
        failure = refusalText(std::current_exception());
        // An empty failure means success below, so an error without a text needs one.
        if (failure.isEmpty())
            failure = u"unbekannter Fehler"_s;
    }
    // The page may have been closed during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    if (failure.isEmpty())
        Notices::show(m_owner, u"Wiegeschein an den Mailserver übergeben."_s, NoticeKind::Info, 4000);
    else
        Notices::show(m_owner, u"Versand nicht bestätigt. Vor erneutem Versand prüfen: "_s + failure,
                      NoticeKind::Error);
    m_sending = false;
    Q_EMIT sendingChanged();
}
