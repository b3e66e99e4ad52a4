#pragma once
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/domain/weigh_out_preview.h"
#include "features/weighing/domain/weighing_inputs.h"
#include "features/weighing/presentation/widgets/steps/visit_draft.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class Form;
class FormField;
class QPushButton;
class QVBoxLayout;
class SearchSelectField;
class TextFormField;
class WeighingFormCubit;

// What every step of the visit reaches: the state holder (which reads the scale too), the draft the
// frame keeps and the form the step's fields are checked in.
struct VisitStepContext {
    WeighingFormCubit &cubit;
    VisitDraft &draft;
    Form &form;
};

// One step of the visit screen, built from the draft and the state holder's lists and records.
// What the operator changes goes into the draft at once; the step shows it again in refresh().
// The pieces several steps share are here: the text fields, the client and site picks, the
// material pick, the scale button and the record's actions.
class VisitStep : public QWidget
{
    Q_OBJECT
public:
    VisitStep(const VisitStepContext &context, QWidget *parent);
    ~VisitStep() override;

    // Shows the draft and the state holder again.
    virtual void refresh();
    QPushButton *saveButton() const { return m_save; }
    bool isReadingScale() const { return m_readingScale; }
    // The record's actions follow whether the state holder is busy.
    void setActionsEnabled(bool enabled);

Q_SIGNALS:
    void correctionRequested();
    void rebuildRequested(); // the step's shape changes: the frame builds it again
    void closeRequested();
    void busyChanged();

protected:
    using Text = VisitDraft::Text;

    bool isBusy() const;
    QVBoxLayout *column() const { return m_column; }
    VisitDraft &draft() const { return m_context.draft; }
    WeighingFormCubit &cubit() const { return m_context.cubit; }
    Form &form() const { return m_context.form; }

    // Derived from the draft and the state holder.
    std::optional<ClientModel> client() const;
    // The current record's weigh-out as entered so far; nothing outside the weigh-out step.
    WeighOutPreview weighOut() const;
    QList<BulkGoodsPriceModel> quantityPrices() const;
    std::optional<BulkGoodsPriceModel> chosenPrice(const QList<BulkGoodsPriceModel> &offered) const;
    void paymentFromClient();

    // A text field bound to the draft's text.
    TextFormField *textField(Text text, const QString &key, const QString &label, bool multiLine = false);
    // Puts the field into the column and checks it with the form.
    void addField(FormField *field);
    void setText(Text text, const QString &value);
    virtual void onTextEdited(Text text);
    void choosePlate(const QString &text);

    void addCustomerFields(bool required);
    void addWeightField(QVBoxLayout *into, const QString &label);
    void addQuantityField(QVBoxLayout *into);
    void addReasonField();
    QWidget *recordActions();
    QWidget *modeSwitch();
    // A slot for the material pick, which is made afresh when its context changes.
    QWidget *materialSlot();
    void refreshMaterialPick(const QList<BulkGoodsPriceModel> &offered, const QString &context,
                             const QString &label, bool withNetto);
    void setSave(QPushButton *save) { m_save = save; }
    // A correction of the current record with the step's values and the reason, when one runs.
    bool sendCorrection(std::variant<WeighInInput, WeighOutInput, QuantityInput> values);

private:
    SearchSelectField *remakePick(QPointer<SearchSelectField> &field, QWidget *slot, const QString &key,
                                  const QString &label, bool required);
    void refreshSitePick();
    void showMore();
    void chooseClient(const QVariant &id);
    void askCancel();
    QCoro::Task<> readScale();

    VisitStepContext m_context;
    QVBoxLayout *m_column;
    bool m_applyingText = false;
    bool m_readingScale = false;
    std::array<QPointer<TextFormField>, VisitDraft::textCount> m_texts;
    QPointer<SearchSelectField> m_client, m_site, m_material;
    QPointer<QWidget> m_siteSlot, m_materialSlot;
    QString m_siteContext, m_materialContext;
    QPointer<QPushButton> m_save, m_scaleButton, m_more;
    QList<QPointer<QPushButton>> m_actions;
};
