#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QWidget;
class WeighingFormCubit;

// The receipt as a PDF by e-mail: asks for the address and hands the PDF to the server through the
// visit's state holder. One
// request id per receipt shown and address: a repeat to the same address is recognised by the
// server, a corrected address is really sent. Tells the outcome as a notice over its owner.
class ReceiptMail : public QObject
{
    Q_OBJECT
public:
    ReceiptMail(std::shared_ptr<WeighingFormCubit> cubit, QWidget *owner);

    // The proposed address is the receipt's, else clientEmail. pdf may be empty: it is drawn then.
    void ask(QString recordId, std::optional<OfferModel> receipt, QByteArray pdf, QString clientEmail);
    bool isSending() const { return m_sending; }
    std::optional<QString> requestId() const { return m_requestId; }
    // Another receipt is shown: the next send is a new request.
    void forget();

Q_SIGNALS:
    void sendingChanged();

private:
    QCoro::Task<> send(QString recordId, OfferModel receipt, QByteArray pdf, QString to);

    std::shared_ptr<WeighingFormCubit> m_cubit;
    QWidget *m_owner;
    bool m_sending = false;
    std::optional<QString> m_requestId;
    QString m_requestAddress; // where the last attempt under m_requestId went
};
