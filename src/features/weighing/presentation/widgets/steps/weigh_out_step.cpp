/*
 * Collects the second weight and shows what follows from it before anything is stored. The
 * constructor creates the widgets once; refresh() then fills, shows or hides them from a single
 * weighOut() preview, which carries the calculation, the offered prices, the effective price and
 * the billing line. save() asks for a fresh preview and sends the calculated weight and the
 * effective price from it. The save button and save() demand the same three parts: calculation,
 * effective price and line.
 */
#include "features/weighing/presentation/widgets/steps/weigh_out_step.h"

#include "core/state/launch.h"
#include "core/widgets/form/form.h"
#include "core/widgets/wrap_label.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stepparts;

WeighOutStep::WeighOutStep(const VisitStepContext &context, QWidget *parent) : VisitStep(context, parent)
{
    // This step needs a stored weigh-in: the record is dereferenced without a check, so the cubit
    // must have a current record before the step is created.
    const WeighingRecordModel &current = *cubit().currentRecord();
    const bool correcting = draft().correcting;
    column()->addWidget(headingBlock(correcting ? u"Wiegung korrigieren"_s
                                                : u"2. Fahrzeug nach dem Laden oder Abladen wiegen"_s,
                                     current.numberPlate + u" · Einfahrt: "_s + current.weightInDisplay() +
                                         u" · "_s + current.weightInTimeDisplay()));
    column()->addWidget(
        noticeLabel(u"Die Einfahrt ist gespeichert. Der LKW kann jetzt laden oder abladen. Sie "
                    u"können zur Übersicht zurückkehren und die Ausfahrt später erfassen."_s));
    auto *numbers = new QLabel(current.orderNumber() + u" · "_s + current.receiptNumber());
    numbers->setProperty("textStyle", "labelLarge");
    // Lets the operator mark the order and receipt numbers with the mouse and copy them.
    numbers->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column()->addWidget(numbers);
    if (!correcting)
        column()->addWidget(recordActions());
    addWeightField(column(), u"2. Fahrzeuggewicht (t)"_s);
    m_weightError = noticeLabel(u"Bitte ein gültiges zweites Gewicht größer als 0 eingeben. Bei gleichen "
                                u"Gewichten liegt keine Materialbewegung vor."_s,
                                true);
    column()->addWidget(m_weightError);
    // Starts empty; the text depends on the second weight and is set in refresh().
    m_directionNotice = noticeLabel({});
    column()->addWidget(m_directionNotice);
    addCustomerFields(true);

    // Material choice, price hint and the missing-price warning share one container, so refresh()
    // can hide the three together while the weight or the client is missing.
    auto *block = new QWidget;
    auto *blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    blockLayout->addWidget(materialSlot());
    m_priceHint = new WrapLabel;
    m_priceHint->setProperty("muted", true);
    blockLayout->addWidget(m_priceHint);
    m_noPrice = noticeLabel(u"Kein passender Gewichtspreis vorhanden. Bitte die Preisliste für diesen "
                            u"Kunden und diese Richtung ergänzen."_s,
                            true);
    blockLayout->addWidget(m_noPrice);
    m_materialBlock = block;
    column()->addWidget(block);

    m_tierNotice = noticeLabel({});
    column()->addWidget(m_tierNotice);
    // A container of its own lets refresh() show the quantity field for prices by volume or piece
    // without touching the material block.
    auto *quantity = new QWidget;
    auto *quantityLayout = new QVBoxLayout(quantity);
    quantityLayout->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(quantity);
    addQuantityField(quantityLayout);
    m_quantityBlock = quantity;
    if (correcting)
        addReasonField();
    m_expected = new WrapLabel;
    m_expected->setProperty("textStyle", "titleMedium");
    column()->addWidget(m_expected);
    auto *saveButton = button(correcting ? u"Korrektur speichern"_s : u"Wiegung speichern & Auftrag prüfen"_s,
                              u"logout"_s, "filled");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    setSave(saveButton);
    column()->addWidget(leftAligned(saveButton));
}

void WeighOutStep::refresh()
{
    // The base refresh runs first; the preview below is then taken once, so that the notices,
    // prices and total of one pass agree with each other.
    VisitStep::refresh();
    const WeighOutPreview preview = weighOut();
    const auto &calc = preview.calculation;
    const auto c = client();
    // An empty field is not reported as an error, since the operator has not entered anything yet.
    // The warning appears once text is present but yields no calculation, for example after typing
    // 0.
    m_weightError->setVisible(!draft().texts[VisitDraft::weight].isEmpty() && !calc);
    if (calc) {
        // The direction follows from the two weights: 18 t at the entrance and 12 t now means the
        // truck was unloaded, which is intake. With 12 t first and 18 t now it was loaded, which
        // is a sale.
        const bool intake = calc->direction() == WeighingDirection::intake;
        setNotice(m_directionNotice,
                  (intake ? u"Abladung / Annahme\nDer LKW ist leichter: Material wurde abgeladen.\n"_s
                          : u"Beladung / Verkauf\nDer LKW ist schwerer: Material wurde aufgeladen.\n"_s) +
                      u"Materialmenge: "_s + weighingflow::commaTonnes(calc->netWeight()) + u" t"_s);
    } else {
        setNotice(m_directionNotice, {});
    }
    // Prices depend on both the direction and the client, so neither alone is enough to offer
    // materials.
    const bool showPrices = calc && c;
    m_materialBlock->setVisible(showPrices);
    const auto &prices = preview.offered;
    if (showPrices) {
        // The key joins client and direction, so it changes as soon as either of them does, and a
        // pick made for one price list can be told from a pick for another. The client id is read
        // without a check and relies on client() giving a value only when the draft holds an id.
        refreshMaterialPick(prices, *draft().clientId + u':' + enumName(calc->direction()),
                            u"Material / Preis *"_s, true);
        const QString type = WeighingCalculation::customerType(*c) == BulkGoodsCustomerType::private_
                                 ? u"Privat"_s
                                 : u"Gewerbe"_s;
        const QString direction = calc->direction() == WeighingDirection::intake ? u"Abladung / Annahme"_s
                                                                                 : u"Beladung / Verkauf"_s;
        m_priceHint->setText(u"Es gelten die "_s + type + u"-Preise für "_s + direction +
                             u". Pauschalen werden nach dem Nettogewicht ermittelt. Volumen und Stückzahl "
                             u"separat eingeben."_s);
        // Updated just in this branch because the label sits inside the material block, which is
        // hidden in the other case.
        m_noPrice->setVisible(prices.isEmpty());
    }
    const auto &effective = preview.effective;
    // Names the price that is applied when it differs from the material the operator picked. If
    // both ids are equal, or there is no effective price, the notice gets an empty text.
    setNotice(m_tierNotice, effective && effective->id != draft().materialId
                                ? u"Automatisch angewandt: "_s + effective->name + u" · "_s +
                                      money(effective->price) + u" netto"_s
                                : QString());
    // Without an effective price, or with a unit that has no billing unit, this stays empty. An
    // empty optional equals neither of the two units, so the quantity field is hidden as well.
    const auto unit = effective ? WeighingCalculation::billingUnit(effective->unit) : std::nullopt;
    m_quantityBlock->setVisible(unit == u"m³"_s || unit == u"Stück"_s);
    const auto &line = preview.line;
    m_expected->setVisible(line.has_value());
    if (line)
        m_expected->setText(u"Voraussichtlicher Gesamtbetrag inkl. MwSt.: "_s +
                            money(WeighingCalculation::lineGross(*line)));
    // A valid weight alone does not enable saving: a price must apply and a billing line must
    // result. For a price by m³ or piece the entered quantity is part of what the line is built
    // from.
    saveButton()->setEnabled(calc && effective && line);
}

void WeighOutStep::save()
{
    // Calculated again from the draft, so what is sent matches the fields at the moment of the
    // click and not the last refresh.
    const WeighOutPreview preview = weighOut();
    const auto &calc = preview.calculation;
    const auto &price = preview.effective;
    const auto &current = cubit().currentRecord();
    // Repeats the conditions of the button, because the optionals are dereferenced below. The form
    // is validated last, after the cheap checks have passed.
    if (isBusy() || !calc || !price || !preview.line || !current || !form().validate())
        return;
    const auto &texts = draft().texts;
    // Material and tier both get the id of the effective price, which can differ from the
    // operator's pick when a tier applies. The expected price goes along as the amount shown here.
    // A quantity that does not read as a number is sent as absent, not as 0.
    const WeighOutInput input{.weightOut = calc->secondWeight(),
                              .clientId = draft().clientId.value_or(QString()),
                              .siteId = draft().siteId.value_or(QString()),
                              .siteText = texts[VisitDraft::site].trimmed(),
                              .materialId = price->id,
                              .tierId = price->id,
                              .expectedPrice = price->price,
                              .quantity = weighingflow::number(texts[VisitDraft::quantity]),
                              .weightSimulated = false};
    // Completing the weigh-out is the path for a visit that is not being corrected; it needs the
    // id of the stored record, a correction does not pass one here.
    if (!sendCorrection(input))
        launch(cubit().completeWeighOut(current->id, input));
}
