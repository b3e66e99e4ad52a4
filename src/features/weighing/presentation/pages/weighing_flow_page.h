#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/presentation/cubits/weighing_payment_method.h"
#include "features/weighing/presentation/widgets/steps/visit_draft.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AppBar;
class Form;
class PdfPreview;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ReceiptMail;
class Router;
class VisitStep;
class WeighingFormCubit;

// One visit of a vehicle at the weighing station: weigh-in or a quantity without the scale,
// weigh-out with material and price, checkout and the receipt. The frame shows the step that fits
// the state holder's visit (widgets/steps), the step chips, the error and the progress; it keeps
// what the operator typed (VisitDraft), so it stays in place when a step is refused.
class WeighingFlowPage : public QWidget
{
    Q_OBJECT
public:
    WeighingFlowPage(std::shared_ptr<WeighingFormCubit> cubit, std::optional<WeighingRecordModel> input,
                     Router &router, QWidget *parent = nullptr);
    ~WeighingFlowPage() override;

    int step() const { return m_draft.step; }
    bool isSynced() const { return m_synced; }
    bool isCorrecting() const { return m_draft.correcting; }
    bool isQuantityMode() const { return m_draft.quantityMode; }
    bool isBusy() const;
    WeighingPaymentMethod paymentMethod() const { return m_draft.paymentMethod; }
    std::optional<QString> clientId() const { return m_draft.clientId; }
    std::optional<QString> siteId() const { return m_draft.siteId; }
    std::optional<QString> materialId() const { return m_draft.materialId; }
    std::optional<QString> requestId() const;
    Form *form() const;
    AppBar *appBar() const { return m_bar; }
    QList<QToolButton *> stepChips() const { return m_chips; }
    // The receipt preview once its PDF is shown, else null.
    PdfPreview *receiptPreview() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onState();
    void sync();
    void build();
    Form *newForm();
    VisitStep *makeStep(int step, Form *form);
    void prepareCheckout();
    void dropPrepared();
    void dropLeaving();
    void applyBusy();
    void close();
    void editRecord();

    std::shared_ptr<WeighingFormCubit> m_cubit;
    std::optional<WeighingRecordModel> m_input;
    Router &m_router;

    VisitDraft m_draft;
    bool m_synced = false;
    std::optional<QString> m_syncKey;
    ReceiptMail *m_mail;

    AppBar *m_bar;
    QStackedWidget *m_faces;
    QList<QToolButton *> m_chips;
    // the icon each chip shows
    enum class ChipLook { None, Ahead, Current, Done };
    QList<ChipLook> m_chipLooks;
    QLabel *m_error;
    QPushButton *m_reload;
    QProgressBar *m_progress;
    QWidget *m_formHolder;
    QVBoxLayout *m_formLayout;
    QPointer<Form> m_form;
    QPointer<VisitStep> m_step;
    // the checkout made ahead while the weigh-out shows
    QPointer<Form> m_prepared;
    QPointer<VisitStep> m_preparedStep;
    // forms of earlier steps, hidden until the shown one is painted
    QList<QPointer<Form>> m_leaving;
};
