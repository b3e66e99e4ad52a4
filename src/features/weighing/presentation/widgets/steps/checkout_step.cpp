/*
 * Lets the operator check a visit's weighings and sums, choose how to pay and store the receipt.
 * The constructor builds all fixed widgets, while refresh() fills in what comes from the cubit and
 * the draft. Input is written to the draft, and refresh() brings the widgets in line with it. If
 * the total cannot be computed, a failure notice replaces the whole body. Saving validates the
 * form first and then launches the cubit's checkout.
 */
#include "features/weighing/presentation/widgets/steps/checkout_step.h"

#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/wrap_label.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace stepparts;
using weighingflow::number;

namespace
{

QString directionLabel(std::optional<WeighingDirection> direction)
{
    return direction ? displayName(*direction) : u"-"_s;
}

// Always three decimals with a point: 1.5 becomes "1.500 t", and a missing weight becomes "-".
QString threeDecimals(std::optional<double> tonnes)
{
    return tonnes ? QString::number(*tonnes, 'f', 3) + u" t"_s : u"-"_s;
}

// One weighing of the visit with its line.
QWidget *recordCard(const WeighingRecordModel &record)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 12, 16, 12);
    cardLayout->setSpacing(4);
    const auto receipt = record.receipt();
    // Without a receipt number the record's id stands in: id "ab12" gives "WS-AB12".
    const QString receiptNumber =
        receipt && receipt->receiptNumber ? *receipt->receiptNumber : u"WS-"_s + record.id.toUpper();
    auto *name = new WrapLabel(receiptNumber + u" · "_s + record.materialName.value_or(u"-"_s));
    name->setProperty("textStyle", "titleMedium");
    cardLayout->addWidget(name);
    auto *weights = new WrapLabel(
        directionLabel(record.direction) + u" · "_s + QString::number(record.weightIn, 'f', 3) + u" t → "_s +
        threeDecimals(record.weightOut) + u" · Material: "_s + threeDecimals(record.netWeight));
    cardLayout->addWidget(weights);
    // A record without a price snapshot gets a card without the price line.
    if (record.priceSnapshot) {
        const auto &line = *record.priceSnapshot;
        auto *price = new QLabel(formatShortest(line.quantity) + u' ' + line.unitName + u" × "_s +
                                 money(line.unitPriceNet) + u" netto"_s);
        price->setProperty("muted", true);
        cardLayout->addWidget(price);
    }
    return card;
}

} // namespace

CheckoutStep::CheckoutStep(const VisitStepContext &context, QWidget *parent) : VisitStep(context, parent)
{
    // Sits directly in the step's column, outside the body, so it can be seen while the body is
    // hidden.
    m_failure = noticeLabel({}, true);
    m_failure->hide();
    column()->addWidget(m_failure);
    // shown unless the visit's lines cannot be summed, in place of the failure
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(column()->spacing());
    column()->addWidget(body);
    m_body = body;

    layout->addWidget(headingBlock(u"3. Abrechnung prüfen"_s,
                                   u"Weitere Materialien können demselben Auftrag hinzugefügt werden. "
                                   u"Rechnungskunden erhalten zunächst nur einen Wiegeschein."_s));
    layout->addWidget(
        noticeLabel(u"Testbetrieb: Bar- und Kartenzahlungen werden nur simuliert. Es erfolgt keine "
                    u"Abbuchung. „Auf Rechnung“ erstellt einen Wiegeschein für die spätere "
                    u"Sammelabrechnung, noch keine Rechnung."_s));
    m_title = new WrapLabel;
    m_title->setProperty("textStyle", "titleLarge");
    layout->addWidget(m_title);
    layout->addWidget(recordActions());
    auto *cards = new QWidget;
    auto *cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(column()->spacing());
    layout->addWidget(cards);
    m_cards = cards;
    m_sums = new WrapLabel;
    layout->addWidget(m_sums);
    m_gross = new QLabel;
    m_gross->setProperty("textStyle", "headlineSmall");
    layout->addWidget(m_gross);

    auto *paymentLabel = new QLabel(u"Zahlungsart"_s);
    paymentLabel->setProperty("textStyle", "labelLarge");
    layout->addWidget(paymentLabel);
    auto *payment = new QComboBox;
    payment->setAccessibleName(u"Zahlungsart"_s);
    // Each entry carries its enum value as data, so showPayment() finds the method by value and
    // the order of the list does not matter.
    for (const auto method : weighingPaymentMethods)
        payment->addItem(weighingPaymentMethodLabel(method), static_cast<int>(method));
    // activated fires only on the operator's choice, so setCurrentIndex() in showPayment() does
    // not come back here and start another refresh().
    connect(payment, &QComboBox::activated, this, [this, payment](int index) {
        draft().paymentMethod = static_cast<WeighingPaymentMethod>(payment->itemData(index).toInt());
        refresh();
    });
    m_payment = payment;
    layout->addWidget(leftAligned(payment));

    auto *cash = new QWidget;
    auto *cashLayout = new QVBoxLayout(cash);
    cashLayout->setContentsMargins(0, 0, 0, 0);
    cashLayout->setSpacing(8);
    layout->addWidget(cash);
    auto *given = textField(VisitDraft::cash, u"cash_given"_s, u"Gegebener Betrag – Simulation (€)"_s);
    // The total is read at each validation, not captured, so records added later count.
    // Unreadable, infinite and NaN amounts fail as well as short ones: with 47.60 due, 47.59 is
    // rejected and 47.60 passes.
    given->setValidators({[this](const QVariant &value) -> std::optional<QString> {
        const double due = cubit().totalGross();
        const auto amount = number(value.toString());
        if (amount && std::isfinite(*amount) && *amount >= due)
            return std::nullopt;
        return u"Mindestens "_s + money(due) + u" eingeben"_s;
    }});
    cashLayout->addWidget(given);
    // Registration puts the field under the form().validate() call that save() depends on.
    form().registerField(given);
    m_change = new QLabel;
    m_change->setProperty("successText", true);
    m_change->hide();
    cashLayout->addWidget(m_change);
    auto *exact = button(u"Passend gegeben"_s, {}, "text");
    connect(exact, &QPushButton::clicked, this, [this] {
        // Writes the total with two decimals and a comma, so 47.6 is entered as "47,60".
        setText(VisitDraft::cash, QString::number(cubit().totalGross(), 'f', 2).replace(u'.', u','));
        refresh();
    });
    cashLayout->addWidget(leftAligned(exact));
    m_cashBlock = cash;

    auto *saveButton = button({}, u"receipt_long"_s, "filled");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    setSave(saveButton);
    layout->addWidget(leftAligned(saveButton));
    // Has to come last: it uses the combo box, the cash block and the save button created above.
    // It reads the draft alone, so it works before the visit has records.
    showPayment();
}

void CheckoutStep::refresh()
{
    VisitStep::refresh();
    // the step may have been made before the draft last changed
    setText(VisitDraft::cash, draft().texts[VisitDraft::cash]);
    // Computed before any record or sum is shown, because it may throw. On failure the old cards
    // and sums stay as they were, hidden with the body, until a later refresh() succeeds.
    double total = 0;
    try {
        total = cubit().totalGross();
    } catch (const WeighingFormatError &error) {
        setNotice(m_failure, error.message());
        showIf(m_body, false);
        return;
    }
    showIf(m_failure, false);
    showIf(m_body, true);
    showRecords();
    m_sums->setText(u"Netto: "_s + money(cubit().totalNet()) + u"   ·   MwSt.: "_s +
                    money(cubit().totalTax()));
    m_gross->setText(u"Gesamt: "_s + money(total));
    showPayment();
    // 50 given for a total of 47.60 leaves 2.40 as change. A missing, non-finite or too small
    // amount passes an empty text instead, so no earlier change stays on display. The label is
    // part of the cash block and disappears with it for other payment methods.
    const auto given = number(draft().texts[VisitDraft::cash]);
    if (given && std::isfinite(*given) && *given >= total)
        setNotice(m_change, u"Rückgeld (simuliert): "_s + money(WeighingCalculation::money(*given - total)));
    else
        setNotice(m_change, {});
}

// What follows from the draft alone.
void CheckoutStep::showPayment()
{
    const auto method = draft().paymentMethod;
    m_payment->setCurrentIndex(m_payment->findData(static_cast<int>(method)));
    showIf(m_cashBlock, method == WeighingPaymentMethod::cash);
    const QString text = method == WeighingPaymentMethod::onAccount
                             ? u"Wiegeschein speichern · später abrechnen"_s
                             : u"Zahlung simulieren & Wiegeschein erstellen"_s;
    // The simulated payment text contains "&", which a Qt button would take as a shortcut marker;
    // the accessible name gets the text unaltered.
    saveButton()->setText(withoutMnemonic(text));
    saveButton()->setAccessibleName(text);
}

// The cards are made anew only when the visit's records changed, not at each keystroke.
void CheckoutStep::showRecords()
{
    const auto &records = cubit().records();
    // m_shown starts as nullopt, which differs even from an empty list, so the first call always
    // runs through and hides the title and cards of a visit without records.
    if (m_shown == records)
        return;
    m_shown = records;
    // Direct children only: each card deletes its own labels, and a recursive search would list
    // those too and delete them twice. The layout is no widget, so it remains for the new cards.
    qDeleteAll(m_cards->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    for (const auto &record : records)
        m_cards->layout()->addWidget(recordCard(record));
    showIf(m_cards, !records.isEmpty());
    // The title is taken from the first record, so front() needs the check for an empty list.
    if (!records.isEmpty())
        m_title->setText(records.front().numberPlate + u" · "_s + records.front().clientDisplay());
    showIf(m_title, !records.isEmpty());
}

void CheckoutStep::save()
{
    // The busy check comes first, so a second press while the step is busy neither validates nor
    // starts another checkout.
    if (isBusy() || !form().validate())
        return;
    // The amount is read from the draft, not the field, and is passed along for every payment
    // method, as nullopt when number() cannot read it.
    launch(cubit().checkout(number(draft().texts[VisitDraft::cash]), draft().paymentMethod));
}
