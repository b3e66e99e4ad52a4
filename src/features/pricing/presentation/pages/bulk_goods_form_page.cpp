/*
 * Builds the form for one bulk goods price, new or existing, and saves it through the cubit. The
 * start values go into a form binding, the binding places the fields, and a save reads the same
 * binding back into a values struct. The chosen direction decides which of two extra fields is
 * visible. A press on the button validates and then starts create or update; changes of the
 * cubit's state come back through render().
 */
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
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The order matters: the parsed price is dereferenced only after the test for a failed parse. The
// first message that applies is returned, and nullopt means valid. A text read as -5 is refused,
// one read as 0 is accepted.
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

    using V = BulkGoodsPriceFormValues;
    // Members not named here keep the defaults of the struct. Designated initialisers have to
    // follow the order in which the struct declares its members, here and in the assignment below.
    V start{.direction = wireString(BulkGoodsDirection::intake),
            .customerType = wireString(BulkGoodsCustomerType::business),
            .unit = u"pro Tonne"_s};
    if (m_price)
        start = {.name = m_price->name,
                 .eakNumber = m_price->eakNumber,
                 .direction = wireString(m_price->direction),
                 .customerType = wireString(m_price->customerType),
                 .unit = m_price->unit,
                 .price = m_price->price,
                 .taxRate = m_price->taxRate,
                 .category = m_price->category,
                 .cbmToTonRatio = m_price->cbmToTonRatio,
                 // a price stored without a date opens without one
                 .validFrom = m_price->hasValidFrom ? m_price->validFrom.date() : QDate()};
    m_binding = FormBinding<V>(start);
    // Fetched after the assignment above, because the form comes from the binding just created.
    m_form = m_binding.form();

    // unrounded, so that saving unchanged writes back the same number; a new price starts empty
    const FieldCodec<double> unrounded{[stored = m_price.has_value()](const double &value) {
                                           // A stored price of 0 still goes through
                                           // formatShortest, while the untouched value of a new
                                           // price gives an empty text, which priceEntryCheck
                                           // refuses on save. stored is a copy, so the lambda does
                                           // not depend on the page.
                                           return QVariant(stored ? formatShortest(value) : QString());
                                       },
                                       defaultCodec<double>().take};
    const QList<DropdownItem> rates{{0.0, u"0 %"_s}, {7.0, u"7 %"_s}, {19.0, u"19 %"_s}};
    // Each entry ties a member of the values struct to a field under a key. The key "direction" is
    // the one the changed handler further down compares with, so the two have to stay equal.
    m_binding.place({
        textField(&V::name, u"name"_s, {.label = u"Name"_s}).check(requiredValidator()),
        choiceField(&V::taxRate, u"taxRate"_s, rates, {.label = u"MwSt. (%)"_s}, plainCodec<double>()),
        choiceField(&V::direction, u"direction"_s, enumChoices<BulkGoodsDirection>(),
                    {.label = u"Richtung"_s}),
        choiceField(&V::customerType, u"customerType"_s, enumChoices<BulkGoodsCustomerType>(),
                    {.label = u"Kundentyp"_s}),
        // the direction's own fields: one never shown during this visit goes as an empty text
        textField(&V::eakNumber, u"eakNumber"_s, {.label = u"EAK-Nummer"_s}).whenShown(),
        textField(&V::cbmToTonRatio, u"cbmToTonRatio"_s,
                  {.label = u"Umrechnungsfaktor (m³ → t)"_s, .hint = u"z.B. 1 m³ ~ 1,8 to"_s})
            .whenShown(),
        textField(&V::unit, u"unit"_s, {.label = u"Einheit"_s, .hint = u"z.B. pro Tonne, pauschal"_s})
            .check(requiredValidator()),
        textField(&V::price, u"price"_s,
                  {.label = u"Preis"_s, .suffixText = u"€"_s, .inputHints = Qt::ImhFormattedNumbersOnly},
                  unrounded)
            .check([](const QVariant &value) { return priceEntryCheck(value.toString()); }),
        textField(&V::category, u"category"_s, {.label = u"Kategorie"_s}),
        dateField(&V::validFrom, u"validFrom"_s, {.label = u"Preise gültig ab"_s}),
    });

    // Created before the first render(), which passes the button on to showSaveOutcome.
    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &BulkGoodsFormPage::save);

    // Called once by hand, because the connection below reports later changes only. Both fields it
    // switches must have been placed by then.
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
    using V = BulkGoodsPriceFormValues;
    // Reads the direction from the form and not from m_price, so the fields follow the choice on
    // screen. One of the two is visible at a time: the conversion ratio for a sale, the EAK number
    // for any other direction.
    const bool sale = m_binding.read().direction == wireString(BulkGoodsDirection::sale);
    m_binding.field(&V::eakNumber)->setVisible(!sale);
    m_binding.field(&V::cbmToTonRatio)->setVisible(sale);
}

BulkGoodsPriceFormValues BulkGoodsFormPage::values() const
{
    return m_binding.read();
}

void BulkGoodsFormPage::save()
{
    // A click that arrives while the cubit is loading is dropped, so it starts no second request.
    // The loading test stands first, which also skips validate() during a running save.
    if (std::holds_alternative<BulkGoodsFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
    // The id comes from the record the page was opened with and travels beside the form values.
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
