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
    const QString receiptNumber =
        receipt && receipt->receiptNumber ? *receipt->receiptNumber : u"WS-"_s + record.id.toUpper();
    auto *name = new WrapLabel(receiptNumber + u" · "_s + record.materialName.value_or(u"-"_s));
    name->setProperty("textStyle", "titleMedium");
    cardLayout->addWidget(name);
    auto *weights = new WrapLabel(
        directionLabel(record.direction) + u" · "_s + QString::number(record.weightIn, 'f', 3) + u" t → "_s +
        threeDecimals(record.weightOut) + u" · Material: "_s + threeDecimals(record.netWeight));
    cardLayout->addWidget(weights);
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
    double total = 0;
    try {
        total = cubit().totalGross();
    } catch (const WeighingFormatError &error) {
        column()->addWidget(noticeLabel(error.message(), true));
        return;
    }
    column()->addWidget(headingBlock(u"3. Abrechnung prüfen"_s,
                                     u"Weitere Materialien können demselben Auftrag hinzugefügt werden. "
                                     u"Rechnungskunden erhalten zunächst nur einen Wiegeschein."_s));
    column()->addWidget(
        noticeLabel(u"Testbetrieb: Bar- und Kartenzahlungen werden nur simuliert. Es erfolgt keine "
                    u"Abbuchung. „Auf Rechnung“ erstellt einen Wiegeschein für die spätere "
                    u"Sammelabrechnung, noch keine Rechnung."_s));
    const auto &records = cubit().records();
    if (!records.isEmpty()) {
        auto *title = new WrapLabel(records.front().numberPlate + u" · "_s + records.front().clientDisplay());
        title->setProperty("textStyle", "titleLarge");
        column()->addWidget(title);
    }
    column()->addWidget(recordActions());
    for (const auto &record : records)
        column()->addWidget(recordCard(record));
    auto *sums = new WrapLabel(u"Netto: "_s + money(cubit().totalNet()) + u"   ·   MwSt.: "_s +
                               money(cubit().totalTax()));
    column()->addWidget(sums);
    auto *gross = new QLabel(u"Gesamt: "_s + money(total));
    gross->setProperty("textStyle", "headlineSmall");
    column()->addWidget(gross);

    auto *paymentLabel = new QLabel(u"Zahlungsart"_s);
    paymentLabel->setProperty("textStyle", "labelLarge");
    column()->addWidget(paymentLabel);
    auto *payment = new QComboBox;
    payment->setAccessibleName(u"Zahlungsart"_s);
    for (const auto method : weighingPaymentMethods)
        payment->addItem(weighingPaymentMethodLabel(method), static_cast<int>(method));
    payment->setCurrentIndex(payment->findData(static_cast<int>(draft().paymentMethod)));
    connect(payment, &QComboBox::activated, this, [this, payment](int index) {
        draft().paymentMethod = static_cast<WeighingPaymentMethod>(payment->itemData(index).toInt());
        refresh();
    });
    m_payment = payment;
    column()->addWidget(leftAligned(payment));

    auto *cash = new QWidget;
    auto *cashLayout = new QVBoxLayout(cash);
    cashLayout->setContentsMargins(0, 0, 0, 0);
    cashLayout->setSpacing(8);
    column()->addWidget(cash);
    auto *given = textField(VisitDraft::cash, u"cash_given"_s, u"Gegebener Betrag – Simulation (€)"_s);
    given->setValidators({[this](const QVariant &value) -> std::optional<QString> {
        const double due = cubit().totalGross();
        const auto amount = number(value.toString());
        if (amount && std::isfinite(*amount) && *amount >= due)
            return std::nullopt;
        return u"Mindestens "_s + money(due) + u" eingeben"_s;
    }});
    cashLayout->addWidget(given);
    form().registerField(given);
    m_change = new QLabel;
    m_change->setProperty("successText", true);
    cashLayout->addWidget(m_change);
    auto *exact = button(u"Passend gegeben"_s, {}, "text");
    connect(exact, &QPushButton::clicked, this, [this] {
        setText(VisitDraft::cash, QString::number(cubit().totalGross(), 'f', 2).replace(u'.', u','));
        refresh();
    });
    cashLayout->addWidget(leftAligned(exact));
    m_cashBlock = cash;

    auto *saveButton = button({}, u"receipt_long"_s, "filled");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    setSave(saveButton);
    column()->addWidget(leftAligned(saveButton));
    m_built = true;
}

void CheckoutStep::refresh()
{
    VisitStep::refresh();
    if (!m_built)
        return;
    const auto method = draft().paymentMethod;
    m_payment->setCurrentIndex(m_payment->findData(static_cast<int>(method)));
    m_cashBlock->setVisible(method == WeighingPaymentMethod::cash);
    const double total = cubit().totalGross();
    const auto given = number(draft().texts[VisitDraft::cash]);
    if (given && std::isfinite(*given) && *given >= total)
        setNotice(m_change, u"Rückgeld (simuliert): "_s + money(WeighingCalculation::money(*given - total)));
    else
        setNotice(m_change, {});
    const QString text = method == WeighingPaymentMethod::onAccount
                             ? u"Wiegeschein speichern · später abrechnen"_s
                             : u"Zahlung simulieren & Wiegeschein erstellen"_s;
    saveButton()->setText(withoutMnemonic(text));
    saveButton()->setAccessibleName(text);
}

void CheckoutStep::save()
{
    if (isBusy() || !form().validate())
        return;
    launch(cubit().checkout(number(draft().texts[VisitDraft::cash]), draft().paymentMethod));
}
