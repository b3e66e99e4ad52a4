/*
 * Builds the form for the first weighing and turns its draft into a WeighInInput. The plate
 * suggestions, the order takeover and save() work on the shared draft() instead of asking the
 * widgets for their values. Picking a plate from the completer or an order from the dialog writes
 * into that draft and ends with refresh(). save() then sends the input either as a correction or
 * as a new weigh-in.
 */
#include "features/weighing/presentation/widgets/steps/weigh_in_step.h"

#include "core/state/launch.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"
#include "features/weighing/presentation/widgets/transport_order_dialog.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stepparts;

WeighInStep::WeighInStep(const VisitStepContext &context, QWidget *parent) : VisitStep(context, parent)
{
    // The mode switch and the order takeover belong to a visit that has no stored record yet; a
    // correction of a saved weigh-in starts without them.
    if (!cubit().currentRecord()) {
        column()->addWidget(modeSwitch());
        auto *orders = button(u"Aus importiertem Auftrag übernehmen"_s, u"route"_s, "outlined");
        connect(orders, &QPushButton::clicked, this, [this] {
            // The orders are loaded asynchronously and then wait for the operator's pick, so this
            // step may be gone by the time the callback runs. The guarded pointer turns a late
            // pick into a no-op.
            QPointer<WeighInStep> self(this);
            launch(pickTransportOrder(this, cubit(), [self](TransportOrderModel order) {
                if (self)
                    self->takeOrder(order);
            }));
        });
        column()->addWidget(leftAligned(orders));
    }
    column()->addWidget(
        headingBlock(u"1. Fahrzeug bei Einfahrt wiegen"_s,
                     u"Der LKW kann beladen oder leer ankommen. Erfassen Sie das gesamte "
                     u"Fahrzeuggewicht; die Materialmenge ergibt sich nach der zweiten Wiegung."_s));

    auto *plate = textField(VisitDraft::plate, u"number_plate"_s, u"Kennzeichen *"_s);
    // The check goes by the plate key and not by the raw text, so typed characters that leave an
    // empty key are refused like an empty field.
    plate->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (WeighingCalculation::plateKey(value.toString()).isEmpty())
            return u"Kennzeichen eingeben"_s;
        return std::nullopt;
    }});
    auto *model = new QStringListModel(
        weighingflow::plateSuggestions(cubit().plates(), draft().texts[VisitDraft::plate]), plate);
    auto *completer = new QCompleter(model, plate);
    // plateSuggestions() has already narrowed the list to the typed text. The completer therefore
    // shows the model as it is instead of filtering it a second time by prefix.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    plate->lineEdit()->setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        // The chosen plate replaces the text; the line edit reports it as an edit as well.
        if (draft().texts[VisitDraft::plate] != text)
            setText(VisitDraft::plate, text);
        // Runs even when the text was already equal, because picking a plate from the list is more
        // than typing it.
        choosePlate(text);
        refresh();
    });
    m_plateModel = model;
    addField(plate);

    addCustomerFields(false);
    addWeightField(column(), u"1. Fahrzeuggewicht (t)"_s);
    addField(textField(VisitDraft::remark, u"remark"_s, u"Bemerkung (optional)"_s, true));
    if (draft().correcting)
        addReasonField();
    auto *saveButton =
        button(draft().correcting ? u"Korrektur speichern"_s : u"Einfahrt speichern"_s, u"login"_s, "filled");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    setSave(saveButton);
    column()->addWidget(leftAligned(saveButton));
}

void WeighInStep::onTextEdited(Text text)
{
    // The suggestions are computed from the draft, so the draft must hold the new text before this
    // is called. The guarded model pointer is null until the constructor has built the model, and
    // edits before that skip the update.
    if (text == VisitDraft::plate && m_plateModel)
        m_plateModel->setStringList(
            weighingflow::plateSuggestions(cubit().plates(), draft().texts[VisitDraft::plate]));
    VisitStep::onTextEdited(text);
}

void WeighInStep::takeOrder(const TransportOrderModel &order)
{
    draft().clientId = order.client.isEmpty() ? std::nullopt : std::optional<QString>(order.client);
    // The site now comes as free text from the order's address. A site id left from an earlier
    // choice would be sent along with it in save() and name a different place.
    draft().siteId.reset();
    setText(VisitDraft::site, order.address);
    // Has no field of its own in this step; save() works it into the notes together with the
    // remark.
    draft().importOrderNumber = order.externalNumber;
    setText(VisitDraft::remark, order.services);
    paymentFromClient();
    refresh();
}

void WeighInStep::save()
{
    // The busy check comes first, so a second click while a save is running neither validates nor
    // sends again.
    if (isBusy() || !form().validate())
        return;
    const auto &texts = draft().texts;
    const WeighInInput input{
        .numberPlate = texts[VisitDraft::plate],
        .weightIn = weighingflow::number(texts[VisitDraft::weight]).value_or(0),
        .clientId = draft().clientId.value_or(QString()),
        .siteId = draft().siteId.value_or(QString()),
        .siteText = texts[VisitDraft::site].trimmed(),
        .notes = weighingflow::weighInNotes(draft().importOrderNumber, texts[VisitDraft::remark]),
        .weightSimulated = false};
    // sendCorrection() answers false when the input was not taken as a correction, and then a new
    // weigh-in is created. Dropping the condition would store a corrected visit a second time.
    if (!sendCorrection(input))
        launch(cubit().createWeighIn(input));
}
