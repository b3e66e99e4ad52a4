/*
 * Leads through four steps, from sources over lines and details to the review, and hands the
 * result to a state holder for saving. Sources are picked from lists or come with the payload;
 * they are priced, turned into lines and added to m_draft, which the steps share. The line editor
 * is refreshed from the draft and its edits flow back into it, while setStep brings a step up to
 * date as it appears. The outcome of a save arrives in onState, which closes the page with true on
 * success and leaves it open on an error.
 */
#include "features/offers/presentation/pages/offer_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/offers/domain/source_lines.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "features/offers/presentation/widgets/steps/offer_details_step.h"
#include "features/offers/presentation/widgets/steps/offer_lines_step.h"
#include "features/offers/presentation/widgets/steps/offer_review_step.h"
#include "features/offers/presentation/widgets/steps/offer_source_step.h"
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The order must match that in which addSteps adds the pages, as setStep uses one index, 0 to 3,
// for both.
const QStringList &stepLabels()
{
    static const QStringList labels{u"Quelle"_s, u"Positionen"_s, u"Details"_s, u"Überprüfen"_s};
    return labels;
}

// The vehicle is optional; without one the label ends after the day.
QString tourLabel(const TourModel &tour)
{
    QString label = u"Tour "_s + offersteps::day(tour.date);
    if (tour.vehicle)
        label += u" - "_s + tour.vehicle->nickname;
    return label;
}

QString bookingLabel(const ContainerBookingModel &booking)
{
    return displayName(booking.requestedContainerType) + u" - "_s + booking.city + u" ("_s +
           offersteps::day(booking.startDate) + u')';
}

// An item named Bagger with a span of 3 days gives "Miete Bagger (3 Tage)".
QString rentalLabel(const EquipmentRentalModel &rental)
{
    return u"Miete "_s + source_lines::rentalItemName(rental) + u" ("_s +
           QString::number(source_lines::rentalSpanDays(rental)) + u" Tage)"_s;
}

} // namespace

// Sets the draft's type and open source card first, because addSteps and renderSources read them.
// The widgets follow, then the lists, and setStep(0) settles which buttons show. A source from the
// payload is added last.
OfferFormPage::OfferFormPage(std::shared_ptr<OfferFormCubit> cubit, NewOrderPayload payload, Router &router,
                             QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Neues Angebot"_s);
    m_draft.documentType = payload.documentType.value_or(DocumentType::quotation);
    // A manual start without a source opens no card. After the next check openType is either empty
    // or one of the three kinds that have a list to pick from, so any other value falls back to
    // empty.
    if (payload.sourceType != OfferSourceType::manual || payload.source.has_value())
        m_draft.openType = payload.sourceType;
    if (m_draft.openType && *m_draft.openType != OfferSourceType::tours &&
        *m_draft.openType != OfferSourceType::containerBooking &&
        *m_draft.openType != OfferSourceType::equipmentRental)
        m_draft.openType.reset();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(u"Neues Angebot"_s);
    bar->setBackAction([this] { m_router.pop(); });
    layout->addWidget(bar);

    m_indicator = new StepIndicator(stepLabels());
    auto *indicatorBody = new QWidget;
    auto *indicatorRow = new QVBoxLayout(indicatorBody);
    indicatorRow->setContentsMargins(16, 8, 16, 0);
    indicatorRow->addWidget(m_indicator);
    layout->addWidget(new NarrowBody(indicatorBody));

    addSteps();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(m_steps));
    layout->addWidget(scroll, 1);
    addBottomBar(layout);

    connect(m_cubit.get(), &CubitBase::changed, this, &OfferFormPage::onState);
    refreshLists();
    renderSources();
    setStep(0);

    if (payload.source.has_value()) {
        const std::any source = payload.source;
        // Waits for the event loop, so the page is fully built before adding a source may move it
        // to the next step. The source is copied because the payload ends with the constructor,
        // and with the page as context the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this, source] { addPayloadSource(source); });
    }
}

OfferFormPage::~OfferFormPage() = default;

// Creates the steps in index order and wires them to the draft. The source step is built with the
// draft's document type, so that has to be set before.
void OfferFormPage::addSteps()
{
    m_steps = new QStackedWidget;
    m_sourceStep = new OfferSourceStep(m_draft.documentType);
    connect(m_sourceStep, &OfferSourceStep::documentTypeChosen, this,
            [this](DocumentType type) { m_draft.documentType = type; });
    connect(m_sourceStep, &OfferSourceStep::typeChosen, this, &OfferFormPage::chooseSourceType);
    connect(m_sourceStep, &OfferSourceStep::tourPicked, this, &OfferFormPage::pickTour);
    connect(m_sourceStep, &OfferSourceStep::bookingPicked, this, &OfferFormPage::pickBooking);
    connect(m_sourceStep, &OfferSourceStep::rentalPicked, this, &OfferFormPage::pickRental);
    connect(m_sourceStep, &OfferSourceStep::sourceRemoved, this, &OfferFormPage::removeSource);
    m_steps->addWidget(m_sourceStep);

    m_linesStep = new OfferLinesStep;
    LineItemEditor *lines = m_linesStep->editor();
    // The tags follow the editor's own changes, so a source's lines are found
    // wherever they went.
    connect(lines, &LineItemEditor::lineRemoved, this, [this](int index) {
        // lineSerials runs parallel to the lines, one tag per line. Removing index 1 from the tags
        // 1, 1, 2 leaves 1, 2; without this, later lines would be taken for those of another
        // source.
        if (index >= 0 && index < m_draft.lineSerials.size())
            m_draft.lineSerials.removeAt(index);
    });
    connect(lines, &LineItemEditor::lineMoved, this, [this](int from, int to) {
        // Moving index 2 to 0 turns the tags 1, 1, 2 into 2, 1, 1. Both ends are checked because
        // QList::move requires valid positions.
        if (from >= 0 && from < m_draft.lineSerials.size() && to >= 0 && to < m_draft.lineSerials.size())
            m_draft.lineSerials.move(from, to);
    });
    // A line added by hand gets the tag 0, which ties it to no source, so removing a source leaves
    // it alone.
    connect(lines, &LineItemEditor::lineAppended, this, [this] { m_draft.lineSerials.append(0); });
    connect(lines, &LineItemEditor::linesChanged, this, &OfferFormPage::editorChanged);
    m_steps->addWidget(m_linesStep);

    m_detailsStep = new OfferDetailsStep;
    m_steps->addWidget(m_detailsStep);
    m_reviewStep = new OfferReviewStep;
    m_steps->addWidget(m_reviewStep);
}

// Creates the buttons of all the steps at once; setStep then shows those that fit the current one.
// The two save buttons differ just in the flag they pass to save.
void OfferFormPage::addBottomBar(QVBoxLayout *layout)
{
    auto *bottom = new QFrame;
    bottom->setProperty("bottomBar", true);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 8);
    m_back = new QPushButton(u"Zurück"_s);
    m_back->setProperty("variant", "text");
    m_back->setAccessibleName(m_back->text());
    m_next = new QPushButton(u"Weiter"_s);
    m_next->setProperty("variant", "filled");
    m_next->setAccessibleName(m_next->text());
    m_draftButton = new BusyButton(u"Als Entwurf speichern"_s);
    m_draftButton->setProperty("variant", "outlined");
    m_sync = new BusyButton(u"Synchronisieren"_s);
    m_sync->setProperty("variant", "filled");
    bottomRow->addWidget(m_back);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_draftButton);
    bottomRow->addWidget(m_sync);
    bottomRow->addWidget(m_next);
    layout->addWidget(new NarrowBody(bottom));
    connect(m_back, &QPushButton::clicked, this, &OfferFormPage::goBack);
    connect(m_next, &QPushButton::clicked, this, &OfferFormPage::goNext);
    connect(m_draftButton, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_sync, &QPushButton::clicked, this, [this] { save(true); });
}

SegmentedButton *OfferFormPage::documentTypeChoice() const
{
    return m_sourceStep->documentTypeChoice();
}

// The editor belongs to the lines step, so this and the other field accessors work only after
// addSteps has run.
LineItemEditor *OfferFormPage::editor() const
{
    return m_linesStep->editor();
}

DropdownFormField *OfferFormPage::clientField() const
{
    return m_detailsStep->clientField();
}

DropdownFormField *OfferFormPage::siteField() const
{
    return m_detailsStep->siteField();
}

DateFormField *OfferFormPage::voucherDateField() const
{
    return m_detailsStep->voucherDateField();
}

TextFormField *OfferFormPage::titleField() const
{
    return m_detailsStep->titleField();
}

QWidget *OfferFormPage::sourceStep() const
{
    return m_sourceStep;
}

QWidget *OfferFormPage::reviewStep() const
{
    return m_reviewStep;
}

// Passes the cubit's lists to the details step and the editor. The source step is missing here
// because renderSources hands it the lists on each render, so callers with new lists call both.
void OfferFormPage::refreshLists()
{
    m_detailsStep->setLists(m_cubit->lists());
    editor()->setArticles(m_cubit->lists().articles);
}

void OfferFormPage::renderSources()
{
    m_sourceStep->render(m_draft, m_cubit->lists());
}

// Works as a toggle: choosing the open type again closes it, choosing another switches to it.
// While prices are being read the choice is locked.
void OfferFormPage::chooseSourceType(OfferSourceType type)
{
    if (m_draft.calculating)
        return;
    m_draft.openType = m_draft.openType == type ? std::nullopt : std::optional<OfferSourceType>(type);
    renderSources();
    // The cards are made anew: the keyboard stays on the one just chosen.
    m_sourceStep->focusType(type);
}

// The index is a position in the cubit's present list and is checked against it, so a pick from an
// outdated card is ignored. Passing false keeps the user on the source step to add more sources.
void OfferFormPage::pickTour(int index)
{
    if (m_draft.calculating || index < 0 || index >= m_cubit->lists().tours.size())
        return;
    launch(addTour(m_cubit->lists().tours.at(index), false));
}

void OfferFormPage::pickBooking(int index)
{
    if (m_draft.calculating || index < 0 || index >= m_cubit->lists().bookings.size())
        return;
    launch(addBooking(m_cubit->lists().bookings.at(index), false));
}

void OfferFormPage::pickRental(int index)
{
    if (m_draft.calculating || index < 0 || index >= m_cubit->lists().rentals.size())
        return;
    addRental(m_cubit->lists().rentals.at(index), false);
}

// The pointer form of any_cast gives null for a different type instead of throwing, so the three
// types are tried in turn and a source of any other type is ignored. Passing true moves on to the
// lines once the source is in.
void OfferFormPage::addPayloadSource(const std::any &source)
{
    if (const auto *tour = std::any_cast<TourModel>(&source))
        launch(addTour(*tour, true));
    else if (const auto *booking = std::any_cast<ContainerBookingModel>(&source))
        launch(addBooking(*booking, true));
    else if (const auto *rental = std::any_cast<EquipmentRentalModel>(&source))
        addRental(*rental, true);
}

// Not a coroutine itself: it locks the cards, starts the pricing and returns the task of
// addPriced, which ends the lock. The flag is set before rendering so that the cards show it. A
// tour passes an empty client, whereas bookings and rentals pass theirs.
QCoro::Task<> OfferFormPage::addTour(TourModel tour, bool autoAdvance)
{
    m_draft.calculating = true;
    renderSources();
    return addPriced(m_cubit->generateFromTour(tour), OfferSourceType::tours, tour.id, tourLabel(tour),
                     QString(), autoAdvance);
}

QCoro::Task<> OfferFormPage::addBooking(ContainerBookingModel booking, bool autoAdvance)
{
    m_draft.calculating = true;
    renderSources();
    return addPriced(m_cubit->generateFromBooking(booking), OfferSourceType::containerBooking, booking.id,
                     bookingLabel(booking), booking.clientId, autoAdvance);
}

// Shared end of tours and bookings: awaits the prices, then adds the source or reports the
// failure. The texts are taken by value because the coroutine outlives its caller's locals.
QCoro::Task<> OfferFormPage::addPriced(QCoro::Task<QList<LineItemModel>> pricing, OfferSourceType type,
                                       QString recordId, QString label, QString client, bool autoAdvance)
{
    QPointer<OfferFormPage> self(this); // the page may close while the prices are read
    const auto cubit = m_cubit;
    std::optional<QString> failure;
    QList<LineItemModel> lines;
    try {
        auto generated = co_await std::move(pricing);
        lines = std::move(generated);
    } catch (...) {
        failure = refusalText(std::current_exception());
    }
    // Comes before any member is touched, as the page may have been destroyed during the wait.
    if (!self)
        co_return;
    // Cleared for success and failure alike and before the next render, or the cards would stay
    // locked.
    m_draft.calculating = false;
    if (failure) {
        renderSources();
        Notices::show(this, u"Fehler bei Preisberechnung: "_s + *failure);
        co_return;
    }
    appendSource(type, recordId, label, lines, client, autoAdvance);
}

// A rental's lines come straight from the cubit without a wait, so the calculating flag is not
// needed here.
void OfferFormPage::addRental(const EquipmentRentalModel &rental, bool autoAdvance)
{
    appendSource(OfferSourceType::equipmentRental, rental.id, rentalLabel(rental),
                 m_cubit->generateFromRental(rental), rental.clientId, autoAdvance);
}

// Every source ends up here. The draft takes the lines first, and the editor is then given the
// draft's whole list, not just the new lines, so that what was there before stays visible.
void OfferFormPage::appendSource(OfferSourceType type, const QString &recordId, const QString &label,
                                 const QList<LineItemModel> &lines, const QString &client, bool autoAdvance)
{
    m_draft.addSource(type, recordId, label, lines, client);
    editor()->setLines(m_draft.lines);
    renderSources();
    if (autoAdvance)
        setStep(1);
}

// The position counts within m_draft.sources. The draft decides which lines go with the source,
// relying on the tags that addSteps keeps in step with the editor; the editor then shows what is
// left.
void OfferFormPage::removeSource(int position)
{
    if (position < 0 || position >= m_draft.sources.size())
        return;
    m_draft.removeSource(position);
    editor()->setLines(m_draft.lines);
    renderSources();
}

// Stores the edit and gives the editor back the lines as the draft now holds them. This relies on
// the editor's setLines not emitting linesChanged, or the two would call each other without end.
void OfferFormPage::editorChanged(const QList<LineItemModel> &lines)
{
    m_draft.setLines(lines);
    editor()->setLines(m_draft.lines);
}

// The one place that changes the step, so the page, the indicator and the buttons stay together.
// Values outside the range are pulled in: -1 becomes 0 and 4 becomes 3. Content is refreshed here
// because the draft may have changed while another step was showing.
void OfferFormPage::setStep(int step)
{
    m_step = std::clamp(step, 0, 3);
    m_steps->setCurrentIndex(m_step);
    m_indicator->setCurrent(m_step);
    m_back->setVisible(m_step > 0);
    m_next->setVisible(m_step < 3);
    m_draftButton->setVisible(m_step == 3);
    m_sync->setVisible(m_step == 3);
    if (m_step == 1)
        editor()->setLines(m_draft.lines);
    // A client that came with a source is put into the field once, on the next visit to the
    // details. It is copied before reset destroys it, and cleared so that coming back later does
    // not overwrite the user's own choice.
    if (m_step == 2 && m_draft.pendingClient) {
        const QString client = *m_draft.pendingClient;
        m_draft.pendingClient.reset();
        clientField()->setValue(client);
    }
    if (m_step == 3)
        m_reviewStep->render(m_draft);
    if (m_step == 0)
        renderSources();
}

// Lines are required before leaving step 1. Missing details do not hold the user up here; save
// looks at them.
void OfferFormPage::goNext()
{
    if (m_busy)
        return;
    if (m_step == 1 && m_draft.lines.isEmpty()) {
        Notices::show(this, u"Bitte fügen Sie mindestens eine Position hinzu"_s);
        return;
    }
    if (m_step < 3)
        setStep(m_step + 1);
}

void OfferFormPage::goBack()
{
    if (!m_busy && m_step > 0)
        setStep(m_step - 1);
}

// Gathers the input from the details step and the draft and hands it to the cubit, whose answer
// arrives in onState. A second click is turned away while either the page or the cubit is busy.
void OfferFormPage::save(bool sync)
{
    if (m_busy || m_cubit->busy())
        return;
    if (!m_detailsStep->complete()) {
        // The details step shows which field is missing.
        setStep(2);
        // Runs after the switch to step 2, so the marked fields are on screen.
        m_detailsStep->form()->validate();
        return;
    }
    OfferFormInput input;
    // Comes first, so the document type, lines and source set below are the draft's, whatever the
    // step filled in.
    m_detailsStep->fillInput(input);
    input.documentType = m_draft.documentType;
    input.lines = m_draft.lines;
    input.sourceType = m_draft.effectiveSourceType();
    input.source = m_draft.singleSource();
    launch(sync ? m_cubit->saveAndSync(std::move(input)) : m_cubit->saveDraft(std::move(input)));
}

// Both save buttons go busy, whichever was clicked, and the details form is locked so that the
// fields do not drift from what is being saved. goNext and goBack also check m_busy themselves.
void OfferFormPage::setBusy(bool busy)
{
    m_busy = busy;
    m_back->setEnabled(!busy);
    m_next->setEnabled(!busy);
    m_draftButton->setBusy(busy);
    m_sync->setBusy(busy);
    m_detailsStep->form()->setEnabled(!busy);
}

// The busy state is set before the branches, so an error unlocks the page again. Its message is
// shown as a notice and the draft is untouched, which lets the user correct and save once more.
void OfferFormPage::onState()
{
    const OfferFormState &state = m_cubit->state();
    setBusy(std::holds_alternative<OfferFormLoading>(state));
    // This state can come with newly read lists, so the fields, the editor and the source cards
    // take them over; the draft keeps what was already entered.
    if (std::holds_alternative<OfferFormInitial>(state)) {
        refreshLists();
        renderSources();
    } else if (std::holds_alternative<OfferFormSuccess>(state)) {
        // Shown before the pop, while the page is still there to carry the notice.
        Notices::show(this, u"Angebot gespeichert"_s);
        m_router.pop(true);
    } else if (const auto *error = std::get_if<OfferFormError>(&state)) {
        Notices::show(this, error->message);
    }
}
