/*
 * Shows the form for creating or editing one article and saves it through the cubit. Whether
 * m_article is set decides the mode: it picks the title, the starting values and the cubit call
 * made on saving. The texts go from startValues into the binding, are edited in fields tied to
 * members of ArticleFormValues, and come back through read() once the form is valid. The cubit's
 * state changes then reach render.
 */
#include "features/articles/presentation/pages/article_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/articles/presentation/cubits/article_form_cubit.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// A decimal entry must read as a number: a typo is never stored as some default.
FieldValidator numberValidator()
{
    return [](const QVariant &value) -> std::optional<QString> {
        const QString text = value.toString();
        // A blank entry passes here because requiredValidator, chained before this one, refuses
        // it. Other text must be readable by parseDecimal, the same function that articleFormBody
        // uses.
        if (text.trimmed().isEmpty() || parseDecimal(text))
            return std::nullopt;
        return u"Ungültige Zahl"_s;
    };
}

// An article's fields as the form shows them; a new one starts as an active hour at 19 %.
ArticleFormValues startValues(const std::optional<ArticleModel> &article)
{
    // The price is left empty, so the required check makes the user type one. Category and active
    // flag keep the struct's own defaults.
    if (!article)
        return {.unitName = u"Stunde"_s, .taxRate = u"19.0"_s, .sortOrder = u"0"_s};
    // Stored numbers unrounded, so that saving an untouched form changes no price.
    return {
        .name = article->name,
        .description = article->description.value_or(QString()),
        .unitName = article->unitName,
        .unitPriceNet = formatShortest(article->unitPriceNet),
        .taxRate = formatShortest(article->taxRate),
        .sortOrder = QString::number(article->sortOrder),
        .category = wireString(article->category),
        .isActive = article->isActive,
    };
}

} // namespace

ArticleFormPage::ArticleFormPage(std::shared_ptr<ArticleFormCubit> cubit, Router &router,
                                 std::optional<ArticleModel> article, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_article(std::move(article))
{
    const QString title = m_article ? u"Artikel bearbeiten"_s : u"Neuer Artikel"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    using V = ArticleFormValues;
    const auto decimal = [](QString V::*member, const QString &key, const QString &label,
                            const QString &unit) {
        return textField(member, key,
                         {.label = label,
                          .suffixText = unit,
                          .filter = decimalInputFilter(),
                          .inputHints = Qt::ImhFormattedNumbersOnly})
            .check(requiredValidator())
            .check(numberValidator());
    };
    // This assignment replaces the whole binding, so it has to come before form() is fetched and
    // the fields are placed.
    m_binding = FormBinding<V>(startValues(m_article), {.spacing = 12});
    m_form = m_binding.form();
    // The sort order has no check: a blank or unreadable one is saved as 0 by articleFormBody. Its
    // digit hint is meant for on-screen keyboards and does not block other input.
    m_binding.place({
        textField(&V::name, u"name"_s, {.label = u"Artikelname"_s}).check(requiredValidator()),
        textField(&V::description, u"description"_s,
                  {.label = u"Beschreibung"_s, .multiLine = true, .lines = 3}),
        choiceField(&V::category, u"category"_s, enumChoices<ArticleCategory>(), {.label = u"Kategorie"_s}),
        sideBySide(
            {textField(&V::unitName, u"unitName"_s, {.label = u"Einheit"_s}).check(requiredValidator()),
             decimal(&V::unitPriceNet, u"unitPriceNet"_s, u"Einzelpreis (netto)"_s, u"€"_s)}),
        sideBySide({decimal(&V::taxRate, u"taxRate"_s, u"MwSt."_s, u"%"_s),
                    textField(&V::sortOrder, u"sortOrder"_s,
                              {.label = u"Sortierung"_s, .inputHints = Qt::ImhDigitsOnly})}),
        switchField(&V::isActive, u"isActive"_s, u"Aktiv"_s),
    });

    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &ArticleFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &ArticleFormPage::render);
    // The signal reports changes alone, so the state the cubit already has is drawn once by hand.
    render();
}

void ArticleFormPage::save()
{
    // Nothing is read or sent until the checks pass, so an unreadable price or tax rate does not
    // reach the fallbacks in articleFormBody.
    if (!m_form->validate())
        return;
    ArticleFormValues values = m_binding.read();
    if (m_article)
        launch(m_cubit->updateArticle(m_article->id, std::move(values)));
    else
        launch(m_cubit->createArticle(std::move(values)));
}

void ArticleFormPage::render()
{
    // The first call comes from the constructor, when the state may still be ArticleFormInitial,
    // which is none of the three types named here.
    showSaveOutcome<ArticleFormLoading, ArticleFormSuccess, ArticleFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Artikel gespeichert"_s);
}
