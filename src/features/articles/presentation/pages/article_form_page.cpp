#include "features/articles/presentation/pages/article_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/articles/presentation/cubits/article_form_cubit.h"

#include <QHBoxLayout>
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
        if (text.trimmed().isEmpty() || parseDecimal(text))
            return std::nullopt;
        return u"Ungültige Zahl"_s;
    };
}

// Two fields side by side in one row of the form.
void addPair(Form *form, FormField *left, FormField *right)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(left, 1, Qt::AlignTop);
    layout->addWidget(right, 1, Qt::AlignTop);
    form->column()->addWidget(row);
    form->registerField(left);
    form->registerField(right);
}

} // namespace

ArticleFormPage::ArticleFormPage(std::shared_ptr<ArticleFormCubit> cubit, Router &router,
                                 std::optional<ArticleModel> article, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_article(std::move(article))
{
    const QString title = m_article ? u"Artikel bearbeiten"_s : u"Neuer Artikel"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    // Stored numbers unrounded, so that saving an untouched form changes no price.
    const ArticleModel *a = m_article ? &*m_article : nullptr;
    m_form = new Form(QVariantMap{
        {u"name"_s, a ? a->name : QString()},
        {u"description"_s, a ? a->description.value_or(QString()) : QString()},
        {u"category"_s, wireString(a ? a->category : ArticleCategory::sonstiges)},
        {u"unitName"_s, a ? a->unitName : u"Stunde"_s},
        {u"unitPriceNet"_s, a ? formatShortest(a->unitPriceNet) : QString()},
        {u"taxRate"_s, a ? formatShortest(a->taxRate) : u"19.0"_s},
        {u"sortOrder"_s, a ? QString::number(a->sortOrder) : u"0"_s},
        {u"isActive"_s, a ? a->isActive : true},
    });
    m_form->column()->setContentsMargins(16, 16, 16, 16);
    m_form->column()->setSpacing(12);

    auto *name = m_form->add(new TextFormField(u"name"_s, {.label = u"Artikelname"_s}));
    name->setValidators({requiredValidator()});
    m_form->add(
        new TextFormField(u"description"_s, {.label = u"Beschreibung"_s, .multiLine = true, .lines = 3}));
    m_form->add(
        new DropdownFormField(u"category"_s, enumChoices<ArticleCategory>(), {.label = u"Kategorie"_s}));

    auto *unit = new TextFormField(u"unitName"_s, {.label = u"Einheit"_s});
    unit->setValidators({requiredValidator()});
    auto *price = new TextFormField(u"unitPriceNet"_s, {.label = u"Einzelpreis (netto)"_s,
                                                        .suffixText = u"€"_s,
                                                        .filter = decimalInputFilter(),
                                                        .inputHints = Qt::ImhFormattedNumbersOnly});
    price->setValidators({requiredValidator(), numberValidator()});
    addPair(m_form, unit, price);

    auto *tax = new TextFormField(u"taxRate"_s, {.label = u"MwSt."_s,
                                                 .suffixText = u"%"_s,
                                                 .filter = decimalInputFilter(),
                                                 .inputHints = Qt::ImhFormattedNumbersOnly});
    tax->setValidators({requiredValidator(), numberValidator()});
    auto *sort =
        new TextFormField(u"sortOrder"_s, {.label = u"Sortierung"_s, .inputHints = Qt::ImhDigitsOnly});
    addPair(m_form, tax, sort);

    m_form->add(new SwitchFormField(u"isActive"_s, u"Aktiv"_s));

    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &ArticleFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &ArticleFormPage::render);
    render();
}

void ArticleFormPage::save()
{
    if (!m_form->validate())
        return;
    ArticleFormValues values{
        .name = m_form->value(u"name"_s).toString(),
        .description = m_form->value(u"description"_s).toString(),
        .unitName = m_form->value(u"unitName"_s).toString(),
        .unitPriceNet = m_form->value(u"unitPriceNet"_s).toString(),
        .taxRate = m_form->value(u"taxRate"_s).toString(),
        .sortOrder = m_form->value(u"sortOrder"_s).toString(),
        .category = m_form->value(u"category"_s).toString(),
        .isActive = m_form->value(u"isActive"_s).toBool(),
    };
    if (m_article)
        launch(m_cubit->updateArticle(m_article->id, std::move(values)));
    else
        launch(m_cubit->createArticle(std::move(values)));
}

void ArticleFormPage::render()
{
    showSaveOutcome<ArticleFormLoading, ArticleFormSuccess, ArticleFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Artikel gespeichert"_s);
}
