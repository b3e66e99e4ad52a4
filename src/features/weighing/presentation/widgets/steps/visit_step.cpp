/*
 * Carries what the visit's steps have in common: text fields bound to the draft, the picks for
 * client, site and material, the scale reading and the record's actions. An entry goes into the
 * draft first, then refresh() brings the widgets in line with the draft and the cubit. The site
 * and material picks depend on other entries, so each remembers a context string and is made
 * afresh when that changes. Work that ends later, such as a scale reading, checks that the step
 * still exists before touching it.
 */
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/segmented_button.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/ask_text_dialog.h"
#include "features/weighing/presentation/widgets/search_select_field.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"
#include "features/weighing/services/station_scale.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace stepparts;
using weighingflow::number;

VisitStep::VisitStep(const VisitStepContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

VisitStep::~VisitStep() = default;

bool VisitStep::isBusy() const
{
    // A running scale reading counts too, as it may still replace the weight in the draft.
    return cubit().busy() || m_readingScale;
}

void VisitStep::setActionsEnabled(bool enabled)
{
    // The list is empty in a step that never called recordActions(), and its pointers turn null
    // when a button is deleted.
    for (const auto &action : m_actions)
        if (action)
            action->setEnabled(enabled);
}

// ---- derived values

std::optional<ClientModel> VisitStep::client() const
{
    // Only the id is kept in the draft and looked up on each call, so an id that is no longer in
    // the list gives the same result as no client.
    if (!draft().clientId)
        return std::nullopt;
    for (const auto &c : cubit().clients())
        if (c.id == *draft().clientId)
            return c;
    return std::nullopt;
}

WeighOutPreview VisitStep::weighOut() const
{
    // Outside step 1, or without a current record, a default preview is returned. A weight or
    // quantity that cannot be read is handed on as missing, not as 0.
    const auto &current = cubit().currentRecord();
    if (draft().step != 1 || !current)
        return {};
    return WeighOutPreview::of({.weightIn = current->weightIn,
                                .weightOut = number(draft().texts[VisitDraft::weight]),
                                .client = client(),
                                .materialId = draft().materialId,
                                .plate = current->numberPlate,
                                .quantity = number(draft().texts[VisitDraft::quantity])},
                               cubit().prices(), QDateTime::currentDateTime());
}

QList<BulkGoodsPriceModel> VisitStep::quantityPrices() const
{
    const auto c = client();
    if (!c)
        return {};
    // The leading :: reaches the free function; without it the name would find this method.
    return ::quantityPrices(cubit().prices(), *c, draft().direction, QDateTime::currentDateTime());
}

std::optional<BulkGoodsPriceModel> VisitStep::chosenPrice(const QList<BulkGoodsPriceModel> &offered) const
{
    return offeredPrice(offered, draft().materialId);
}

void VisitStep::paymentFromClient()
{
    // Without a client the method falls back to on account; only a client who pays "bar" gives
    // cash. Callers must set the client id first.
    const auto c = client();
    draft().paymentMethod = c && c->paymentMethod == PaymentMethod::bar ? WeighingPaymentMethod::cash
                                                                        : WeighingPaymentMethod::onAccount;
}

// ---- texts

TextFormField *VisitStep::textField(Text text, const QString &key, const QString &label, bool multiLine)
{
    TextFieldOptions options{.label = label};
    options.multiLine = multiLine;
    if (multiLine)
        options.lines = 2;
    // The input filter and keyboard hints follow from the kind of text, so steps using the same
    // kind get the same input rules.
    if (text == VisitDraft::weight || text == VisitDraft::quantity) {
        options.filter = weightInputFilter();
        options.inputHints = Qt::ImhFormattedNumbersOnly;
    } else if (text == VisitDraft::cash) {
        options.filter = decimalInputFilter();
        options.inputHints = Qt::ImhFormattedNumbersOnly;
    } else if (text == VisitDraft::plate) {
        options.inputHints = Qt::ImhUppercaseOnly;
    }
    auto *field = new TextFormField(key, options);
    // The draft's text is set before the signal is connected. Otherwise filling the field would
    // count as an edit and run refresh() on a step that is still being built.
    field->setValue(draft().texts[text]);
    m_texts[text] = field;
    connect(field, &FormField::valueChanged, this, [this, text](const QVariant &value) {
        // setText() has already written the draft. Going on would treat its change as typing and
        // run the follow-up rules and refresh() from within another handler.
        if (m_applyingText)
            return;
        draft().texts[text] = value.toString();
        onTextEdited(text);
    });
    return field;
}

void VisitStep::addField(FormField *field)
{
    m_column->addWidget(field);
    form().registerField(field);
}

void VisitStep::setText(Text text, const QString &value)
{
    // The draft is written even if this step has no field for the text. The field is touched only
    // when its text differs.
    draft().texts[text] = value;
    if (auto *field = m_texts[text].data(); field && field->text() != value) {
        m_applyingText = true;
        field->setValue(value);
        m_applyingText = false;
    }
}

void VisitStep::onTextEdited(Text text)
{
    // Applies what one edit means for other entries before the shared refresh(). Kinds without a
    // case change nothing but their own text.
    switch (text) {
    case VisitDraft::plate:
        choosePlate(draft().texts[VisitDraft::plate]);
        break;
    case VisitDraft::weight:
        if (!weighOut().chosen)
            draft().materialId.reset(); // a material of the other direction goes
        break;
    case VisitDraft::site:
        // Emptying the text leaves a picked site alone; only typed content replaces it.
        if (!draft().texts[VisitDraft::site].isEmpty() && draft().siteId)
            draft().siteId.reset(); // a site is either picked or typed
        break;
    default:
        break;
    }
    refresh();
}

void VisitStep::choosePlate(const QString &text)
{
    // Client and site are both overwritten on each plate edit, so an earlier pick stays only if
    // the plate leads to it again. The payment method comes last because it is read from the new
    // client.
    const weighingflow::PlateChoice choice = weighingflow::choosePlate(cubit().plates(), text);
    draft().clientId = choice.client;
    draft().siteId = choice.site;
    setText(VisitDraft::site, {});
    paymentFromClient();
}

void VisitStep::chooseClient(const QVariant &id)
{
    // A null id means the pick was emptied. Site and material belong to the former client, so both
    // go before refresh() builds the picks for the new one.
    draft().clientId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
    draft().siteId.reset();
    setText(VisitDraft::site, {});
    paymentFromClient();
    draft().materialId.reset();
    refresh();
}

// ---- shared fields

QWidget *VisitStep::modeSwitch()
{
    auto *segments = new SegmentedButton;
    segments->setAccessibleName(u"Erfassungsart"_s);
    segments->addSegment(u"scale"_s, u"Fahrzeug wiegen"_s);
    segments->addSegment(u"inventory_2"_s, u"Menge ohne Waage"_s);
    segments->setSelected(draft().quantityMode ? 1 : 0);
    // The draft gets the new mode at once, so it is in place when the rebuild is requested. The
    // timer is tied to this step and does nothing if the step is deleted first.
    connect(segments, &SegmentedButton::selectedChanged, this, [this](int index) {
        draft().quantityMode = index == 1;
        // not from inside the segment's own signal: the frame deletes this step
        QTimer::singleShot(0, this, [this] { Q_EMIT rebuildRequested(); });
    });
    return leftAligned(segments);
}

void VisitStep::addCustomerFields(bool required)
{
    auto *clientField = new SearchSelectField(
        u"customer"_s, required ? u"Kunde *"_s : u"Kunde (spätestens bei Ausfahrt)"_s, required);
    QList<SearchSelectItem> items;
    for (const auto &c : cubit().clients())
        items.append({c.id, withAddress(c.displayName(), c.fullAddress())});
    clientField->setItems(items);
    // Selected before the connection is made, so restoring the draft cannot run chooseClient(),
    // which would drop the drafted site and material.
    if (const auto c = client())
        clientField->setSelected(c->id);
    connect(clientField, &SearchSelectField::picked, this, [this](const QVariant &id) { chooseClient(id); });
    m_client = clientField;
    addField(clientField);

    // The slot holds the site pick's place in the column, as the pick itself is deleted and made
    // again whenever the client changes. It must be stored before refreshSitePick(), which does
    // nothing without it.
    auto *slot = new QWidget;
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_siteSlot = slot;
    m_column->addWidget(slot);
    refreshSitePick();

    addField(textField(VisitDraft::site, u"siteText"_s, u"Baustelle frei eingeben (optional)"_s));
}

// Swaps the pick in the slot for a new one, registers it with the form and stores it in the
// caller's pointer. The new field has no items, selection or connection yet; the caller adds them.
SearchSelectField *VisitStep::remakePick(QPointer<SearchSelectField> &field, QWidget *slot,
                                         const QString &key, const QString &label, bool required)
{
    // At once, so that its key is free for the new one. A pick field is made afresh only when
    // another field changed its context, never from inside its own signal.
    delete field.data();
    auto *made = new SearchSelectField(key, label, required);
    slot->layout()->addWidget(made);
    form().registerField(made);
    // Shown explicitly, as the slot may already be on screen when the pick is remade.
    made->show();
    field = made;
    return made;
}

void VisitStep::refreshSitePick()
{
    // refresh() calls this for every step, including those without customer fields, which have no
    // slot.
    if (!m_siteSlot)
        return;
    const auto &clientId = draft().clientId;
    const QString context = clientId.value_or(QString());
    // Going from client "a" to "b" remakes the pick. Picking a site under "b" leaves the context
    // at "b", so the refresh() that follows does not delete the field inside its own signal.
    if (!m_site || m_siteContext != context) {
        auto *field = remakePick(m_site, m_siteSlot, u"site"_s, u"Baustelle (optional)"_s, false);
        m_siteContext = context;
        QList<SearchSelectItem> items;
        // Without a client the pick stays empty, as sites are offered only for their own client.
        if (clientId)
            for (const auto &site : cubit().constructionSites())
                if (site.clientId == *clientId)
                    items.append({site.id, withAddress(site.nickname, site.fullAddress())});
        field->setItems(items);
        connect(field, &SearchSelectField::picked, this, [this](const QVariant &id) {
            draft().siteId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
            // Only a real pick clears the typed site; emptying the pick leaves the text as it is.
            if (draft().siteId)
                setText(VisitDraft::site, {});
            refresh();
        });
    }
    // The drafted site is shown only if it belongs to the drafted client. Otherwise the pick looks
    // empty, while the draft itself is not changed here.
    bool siteOfClient = false;
    const auto &siteId = draft().siteId;
    if (siteId && clientId)
        for (const auto &site : cubit().constructionSites())
            if (site.id == *siteId && site.clientId == *clientId)
                siteOfClient = true;
    m_site->setSelected(siteOfClient ? QVariant(*siteId) : QVariant());
}

QWidget *VisitStep::materialSlot()
{
    auto *slot = new QWidget;
    // remakePick() adds to the slot's layout, so the layout has to exist before the first
    // refreshMaterialPick().
    slot->setLayout(new QVBoxLayout);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    m_materialSlot = slot;
    return slot;
}

void VisitStep::refreshMaterialPick(const QList<BulkGoodsPriceModel> &offered, const QString &context,
                                    const QString &label, bool withNetto)
{
    if (!m_materialSlot)
        return;
    // The context must not depend on the chosen material: picking one calls refresh(), and a
    // changed context would then delete the field during its own signal.
    if (!m_material || m_materialContext != context) {
        auto *field = remakePick(m_material, m_materialSlot, u"material"_s, label, true);
        m_materialContext = context;
        connect(field, &SearchSelectField::picked, this, [this](const QVariant &id) {
            draft().materialId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
            refresh();
        });
    }
    // The items are set on every call, even when the field is kept, because the offer can change
    // with the time or other entries. An entry reads name · price/unit · tax rate, with "netto"
    // after the unit on request; a unit without a billing unit is shown as stored.
    QList<SearchSelectItem> items;
    for (const auto &price : offered)
        items.append({price.id, price.name + u" · "_s + money(price.price) + u'/' +
                                    WeighingCalculation::billingUnit(price.unit).value_or(price.unit) +
                                    (withNetto ? u" netto"_s : QString()) + u" · "_s +
                                    formatShortest(price.taxRate) + u"% MwSt."_s});
    m_material->setItems(items);
    // A drafted material that is not among the offered prices shows as an empty pick.
    const auto chosen = chosenPrice(offered);
    m_material->setSelected(chosen ? QVariant(chosen->id) : QVariant());
}

void VisitStep::addWeightField(QVBoxLayout *into, const QString &label)
{
    auto *field = textField(VisitDraft::weight, u"weight"_s, label + u" *"_s);
    field->setValidators({[this](const QVariant &value) -> std::optional<QString> {
        // Text that is no number becomes NaN, not 0, and goes through the same domain checks as
        // any other weight.
        const double tons = number(value.toString()).value_or(std::nan(""));
        try {
            // At weigh-out the weight is judged together with the weigh-in: building the
            // calculation is the check, and its result is dropped. In other cases the weight is
            // checked by itself. Only a WeighingFormatError becomes the field's message.
            const auto &current = cubit().currentRecord();
            if (draft().step == 1 && current)
                WeighingCalculation(current->weightIn, tons);
            else
                WeighingCalculation::validateWeight(tons);
        } catch (const WeighingFormatError &error) {
            return error.message();
        }
        return std::nullopt;
    }});
    into->addWidget(field);
    form().registerField(field);
    auto *hint = new QLabel(u"Gesamtes Fahrzeug • Tonnen • bis zu 3 Nachkommastellen"_s);
    hint->setProperty("textStyle", "bodySmall");
    hint->setProperty("muted", true);
    into->addWidget(hint);
    auto *read = button(u"Gewicht von Waage übernehmen"_s, u"scale"_s, "outlined");
    connect(read, &QPushButton::clicked, this, [this] { launch(readScale()); });
    // Kept so that readScale() can relabel and lock the button while it reads.
    m_scaleButton = read;
    into->addWidget(leftAligned(read));
}

void VisitStep::addQuantityField(QVBoxLayout *into)
{
    auto *field =
        textField(VisitDraft::quantity, u"quantity"_s, u"Menge (Einheit laut ausgewähltem Preis) *"_s);
    field->setValidators({[](const QVariant &value) -> std::optional<QString> {
        // Unreadable text counts as 0 and is refused along with 0 and negative values; 0.5 passes.
        if (number(value.toString()).value_or(0) > 0)
            return std::nullopt;
        return u"Menge größer als 0 eingeben"_s;
    }});
    into->addWidget(field);
    form().registerField(field);
}

void VisitStep::addReasonField()
{
    auto *field = textField(VisitDraft::reason, u"correctionReason"_s, u"Grund der Korrektur *"_s);
    field->setValidators({[](const QVariant &value) -> std::optional<QString> {
        // Spaces at the ends do not count: " ab " has two characters and is refused.
        // sendCorrection() trims the reason in the same way.
        if (value.toString().trimmed().size() < 3)
            return u"Bitte Grund angeben"_s;
        return std::nullopt;
    }});
    addField(field);
}

// ---- the record's actions

QWidget *VisitStep::recordActions()
{
    auto *row = new QWidget;
    auto *flow = new FlowLayout(row, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *edit = button(u"Angaben korrigieren"_s, u"edit"_s, "outlined");
    connect(edit, &QPushButton::clicked, this, [this] {
        // Checked at the click itself, so the request does not depend on the button having been
        // disabled in time.
        if (!cubit().busy())
            Q_EMIT correctionRequested();
    });
    flow->addWidget(edit);
    auto *cancel = button(u"Vorgang stornieren"_s, u"cancel"_s, "outlined");
    connect(cancel, &QPushButton::clicked, this, [this] { askCancel(); });
    flow->addWidget(cancel);
    // shown by refresh() for a completed weighing, as the record may still change
    auto *more = button(u"Weiteres Material · gleicher Auftrag"_s, u"add"_s, "outlined");
    connect(more, &QPushButton::clicked, this, [this] { launch(cubit().continueVisit()); });
    flow->addWidget(more);
    m_more = more;
    // The third button is listed even while hidden, so its enabled state is already right when
    // showMore() reveals it.
    m_actions = {edit, cancel, more};
    showMore();
    return row;
}

void VisitStep::showMore()
{
    // Further material needs a completed record that was weighed. A quantity booking, or no record
    // at all, keeps the button hidden.
    const auto &current = cubit().currentRecord();
    if (m_more)
        showIf(m_more, current && current->status == WeighingStatus::completed && !current->isQuantity());
}

void VisitStep::askCancel()
{
    if (cubit().busy())
        return;
    // The answer may come after the step is gone, so the callback holds a guarded pointer and
    // drops the cancellation then. The reason needs three characters after trimming, as for a
    // correction.
    QPointer<VisitStep> self(this);
    askText(
        this, u"Vorgang stornieren"_s, u"Grund (mindestens 3 Zeichen)"_s, {}, u"Zurück"_s, u"Stornieren"_s,
        [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().size() >= 3)
                return text.trimmed();
            return std::nullopt;
        },
        [self](QString reason) {
            if (self)
                launch(self->cubit().cancel(reason));
        });
}

bool VisitStep::sendCorrection(std::variant<WeighInInput, WeighOutInput, QuantityInput> values)
{
    // The result tells the caller whether the values were taken: on false nothing was sent, and
    // the step goes on to create its own record.
    if (!draft().correcting)
        return false;
    // A correction amends the current record, with its reason, whatever the step saves.
    launch(cubit().amend(WeighingCorrection{std::move(values), draft().texts[VisitDraft::reason].trimmed()}));
    return true;
}

// ---- the scale

QCoro::Task<> VisitStep::readScale()
{
    // Refuses a second reading or one during other work. The flag is set before the first
    // suspension, so another click already finds the step busy.
    if (isBusy())
        co_return;
    QPointer<VisitStep> self(this);
    m_readingScale = true;
    if (m_scaleButton) {
        m_scaleButton->setText(u"Waage wird gelesen …"_s);
        m_scaleButton->setEnabled(false);
    }
    Q_EMIT busyChanged();
    const StationScaleReading reading = co_await cubit().readScale();
    // The step may have been deleted during the wait. The guarded pointer lives in the coroutine,
    // so it can be checked before any member is used.
    if (!self)
        co_return;
    if (reading.tons) {
        // setText() does not run onTextEdited(), so the weight's follow-up rule is repeated here:
        // a material that no longer fits is dropped. A failed reading leaves the drafted weight as
        // it was.
        setText(VisitDraft::weight, weighingflow::commaTonnes(*reading.tons));
        if (!weighOut().chosen)
            draft().materialId.reset();
    } else {
        Notices::show(this, u"Gewicht nicht übernommen: "_s + reading.failure, NoticeKind::Error);
    }
    // Cleared before refresh() and busyChanged(), so that whoever reacts to them finds the reading
    // finished.
    m_readingScale = false;
    if (m_scaleButton) {
        m_scaleButton->setText(u"Gewicht von Waage übernehmen"_s);
        m_scaleButton->setEnabled(true);
    }
    refresh();
    Q_EMIT busyChanged();
}

void VisitStep::refresh()
{
    // Covers only the parts that work alike in every step. The material pick is left to the steps,
    // as its prices, context and label are theirs to supply.
    showMore();
    if (m_client) {
        // The selection comes from the looked-up client, so an id missing from the list shows as
        // an empty pick.
        const auto c = client();
        m_client->setSelected(c ? QVariant(c->id) : QVariant());
    }
    refreshSitePick();
}
