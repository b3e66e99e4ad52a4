#pragma once
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include <QList>
#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;

// "3. Abrechnung prüfen": the visit's weighings with their lines, the sums, the payment method and
// for cash the amount given with its change; then the receipt is stored. What does not depend on
// the visit's records is made at once and the records are shown by refresh(), so the frame can
// make this step while the weigh-out that leads to it still travels.
class CheckoutStep : public VisitStep
{
    Q_OBJECT
public:
    explicit CheckoutStep(const VisitStepContext &context, QWidget *parent = nullptr);

    void refresh() override;

private:
    void showPayment();
    void showRecords();
    void save();

    QPointer<QLabel> m_failure;
    QPointer<QWidget> m_body;
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_cards;
    std::optional<QList<WeighingRecordModel>> m_shown;
    QPointer<QLabel> m_sums, m_gross;
    QPointer<QComboBox> m_payment;
    QPointer<QWidget> m_cashBlock;
    QPointer<QLabel> m_change;
};
