#include "features/pricing/presentation/pages/bulk_goods_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/validators.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

std::optional<QString> priceEntryCheck(const QString &text)
{
    if (const auto missing = requiredCheck(text))
        return missing;
    const auto price = parseDecimal(text);
    if (!price)
        return u"Ungültige Zahl"_s;
    if (*price < 0)
        return u"Der Preis darf nicht negativ sein"_s;
    return std::nullopt;
}

BulkGoodsFormPage::BulkGoodsFormPage(std::shared_ptr<BulkGoodsFormCubit> cubit, Router &router,
                                     std::optional<BulkGoodsPriceModel> price, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_price(std::move(price))
{
    const QString title = m_price ? u"Schüttgutpreis bearbeiten"_s : u"Neuer Schüttgutpreis"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    QVariantMap initial{
        {u"name"_s, m_price ? m_price->name : QString()},
        {u"taxRate"_s, m_price ? m_price->taxRate : 19.0},
        {u"direction"_s, wireString(m_price ? m_price->direction : BulkGoodsDirection::intake)},
        {u"customerType"_s, wireString(m_price ? m_price->customerType : BulkGoodsCustomerType::business)},
        {u"eakNumber"_s, m_price ? m_price->eakNumber : QString()},
        {u"cbmToTonRatio"_s, m_price ? m_price->cbmToTonRatio : QString()},
        {u"unit"_s, m_price ? m_price->unit : u"pro Tonne"_s},
        // unrounded, so that saving unchanged writes back the same number
        {u"price"_s, m_price ? formatShortest(m_price->price) : QString()},
        {u"category"_s, m_price ? m_price->category : QString()},
    };
    // a price stored without a date opens without one
    if (m_price && m_price->hasValidFrom)
        initial.insert(u"validFrom"_s, m_price->validFrom);
    m_form = new Form(initial);
    m_form->column()->setContentsMargins(16, 16, 16, 16);

    m_form->add(new TextFormField(u"name"_s, {.label = u"Name"_s}))->setValidators({requiredValidator()});
    const QList<DropdownItem> rates{{0.0, u"0 %"_s}, {7.0, u"7 %"_s}, {19.0, u"19 %"_s}};
    m_form->add(new DropdownFormField(u"taxRate"_s, rates, {.label = u"MwSt. (%)"_s}));
    m_form->add(
        new DropdownFormField(u"direction"_s, enumChoices<BulkGoodsDirection>(), {.label = u"Richtung"_s}));
    m_form->add(new DropdownFormField(u"customerType"_s, enumChoices<BulkGoodsCustomerType>(),
                                      {.label = u"Kundentyp"_s}));
    m_form->add(new TextFormField(u"eakNumber"_s, {.label = u"EAK-Nummer"_s}));
    m_form->add(new TextFormField(
        u"cbmToTonRatio"_s, {.label = u"Umrechnungsfaktor (m³ → t)"_s, .hint = u"z.B. 1 m³ ~ 1,8 to"_s}));
    m_form->add(new TextFormField(u"unit"_s, {.label = u"Einheit"_s, .hint = u"z.B. pro Tonne, pauschal"_s}))
        ->setValidators({requiredValidator()});
    m_form
        ->add(new TextFormField(
            u"price"_s,
            {.label = u"Preis"_s, .suffixText = u"€"_s, .inputHints = Qt::ImhFormattedNumbersOnly}))
        ->setValidators({[](const QVariant &value) { return priceEntryCheck(value.toString()); }});
    m_form->add(new TextFormField(u"category"_s, {.label = u"Kategorie"_s}));
    m_form->add(new DateFormField(u"validFrom"_s, {.label = u"Preise gültig ab"_s}));

    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &BulkGoodsFormPage::save);

    showDirectionFields();
    connect(m_form, &Form::changed, this, [this](const QString &key) {
        if (key == u"direction"_s)
            showDirectionFields();
    });

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &BulkGoodsFormPage::render);
    render();
}

void BulkGoodsFormPage::showDirectionFields()
{
    const bool sale = m_form->value(u"direction"_s).toString() == wireString(BulkGoodsDirection::sale);
    m_form->field(u"eakNumber"_s)->setVisible(!sale);
    m_form->field(u"cbmToTonRatio"_s)->setVisible(sale);
}

BulkGoodsPriceFormValues BulkGoodsFormPage::values() const
{
    // A direction field never shown during this visit has no value and goes as an empty text.
    const QVariantMap shown = m_form->values();
    return BulkGoodsPriceFormValues{
        .name = m_form->value(u"name"_s).toString().trimmed(),
        .eakNumber = shown.value(u"eakNumber"_s).toString().trimmed(),
        .direction = m_form->value(u"direction"_s).toString(),
        .customerType = m_form->value(u"customerType"_s).toString(),
        .unit = m_form->value(u"unit"_s).toString().trimmed(),
        .price = parseDecimal(m_form->value(u"price"_s).toString()).value_or(0.0),
        .taxRate = m_form->value(u"taxRate"_s).toDouble(),
        .category = m_form->value(u"category"_s).toString().trimmed(),
        .cbmToTonRatio = shown.value(u"cbmToTonRatio"_s).toString().trimmed(),
        .validFrom = m_form->value(u"validFrom"_s).toDate(),
    };
}

void BulkGoodsFormPage::save()
{
    if (std::holds_alternative<BulkGoodsFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
    if (m_price)
        launch(m_cubit->update(m_price->id, values()));
    else
        launch(m_cubit->create(values()));
}

void BulkGoodsFormPage::render()
{
    showSaveOutcome<BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Schüttgutpreis gespeichert"_s);
}
