/*
 * Shows one weighing visit as a sequence of step forms driven by the cubit's state. onState picks
 * the spinner or the body; for a ready or completed state it calls sync, which copies the record
 * into m_draft and chooses the step, then build, which replaces the shown form. Error and saving
 * states leave form and draft in place. Steps answer by signals that ask for a rebuild, a
 * correction, closing or a busy update. While the weigh-out shows, a checkout form is made out of
 * sight, and build takes it over when that step comes.
 */
#include "features/weighing/presentation/pages/weighing_flow_page.h"

#include "core/router/router.h"
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/form/form.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/progress_spinner.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/receipt_mail.h"
#include "features/weighing/presentation/widgets/steps/checkout_step.h"
#include "features/weighing/presentation/widgets/steps/quantity_step.h"
#include "features/weighing/presentation/widgets/steps/receipt_step.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"
#include "features/weighing/presentation/widgets/steps/weigh_in_step.h"
#include "features/weighing/presentation/widgets/steps/weigh_out_step.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace weighingflow;

namespace
{

// The progress line lies over the top edge of the visit's body, beside its scroll bar, so that
// showing it moves nothing: a moved step is painted anew whole, and the request just sent waits for
// that paint, since the main thread hands the request its body. It fills its own strip with a
// moving chunk in the theme's colours; the style's busy bar also redrew what lies beneath it at
// every frame.
class BusyLine : public QProgressBar
{
public:
    explicit BusyLine(QWidget *over) : QProgressBar(over)
    {
        setRange(0, 0);
        setTextVisible(false);
        // Qt no longer clears the strip before a paint, so paintEvent must fill the whole rect
        // before it draws the chunk; otherwise pixels of the last frame would stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
        m_tick.setInterval(16);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        // No layout manages this line, so it watches the resizes of the widget below and takes the
        // new width through place.
        over->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QProgressBar::eventFilter(watched, event);
    }
    // Each showing starts the chunk at the left again, and the timer runs only from show to hide,
    // so an idle page gets no ticks.
    void showEvent(QShowEvent *event) override
    {
        m_step = 0;
        m_tick.start();
        QProgressBar::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        m_tick.stop();
        QProgressBar::hideEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ColorScheme &colors = AppTheme::scheme();
        painter.fillRect(rect(), colors.surfaceContainerHighest);
        // The chunk moves 8 pixels a tick, from just left of the strip until it has left on the
        // right. At width 900 the chunk is 300 and x runs from -300 to 892; at tick 150, after
        // about 2.4 seconds, 1200 % 1200 brings it back to -300. The minimum of 1 keeps the
        // divisor above zero at width 0.
        const int chunk = qMax(1, width() / 3);
        const int x = (m_step * 8) % (width() + chunk) - chunk;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(QRect(x, 0, chunk, height()), 2, 2);
    }

private:
    void place() { setGeometry(0, 0, parentWidget()->width(), 4); }

    QTimer m_tick;
    int m_step = 0;
};

} // namespace

// m_mail is made from the member m_cubit, as the parameter has been moved from by then. This
// relies on the header declaring m_cubit before m_mail, since members are initialised in that
// order.
WeighingFlowPage::WeighingFlowPage(std::shared_ptr<WeighingFormCubit> cubit,
                                   std::optional<WeighingRecordModel> input, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_input(std::move(input)), m_router(router),
      m_mail(new ReceiptMail(m_cubit, this))
{
    setAccessibleName(u"Waage · Auftrag"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Waage · Auftrag"_s);
    m_bar->setBackAction([this] { close(); });
    m_bar->backButton()->setToolTip(u"Zur Übersicht"_s);
    m_bar->backButton()->setAccessibleName(u"Zur Übersicht"_s);
    layout->addWidget(m_bar);

    // onState selects by position: the spinner must be added first (0) and the scrolling body
    // second (1).
    m_faces = new QStackedWidget;
    layout->addWidget(m_faces, 1);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    m_faces->addWidget(loading);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 16, 16, 24);
    columnLayout->setSpacing(12);

    auto *chipRow = new QWidget;
    auto *chips = new FlowLayout(chipRow, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    const QStringList labels{u"Einfahrt"_s, u"Ausfahrt"_s, u"Abschluss"_s, u"Wiegeschein"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new QToolButton;
        chip->setText(QString::number(i + 1) + u". "_s + labels[i]);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIconSize(QSize(18, 18));
        // The chips only display progress: they take neither focus nor mouse, and the step changes
        // through the record or a correction.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        chip->setAccessibleName(chip->text());
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    columnLayout->addWidget(chipRow);

    m_error = stepparts::noticeLabel({}, true);
    m_error->hide();
    columnLayout->addWidget(m_error);
    m_reload = stepparts::button(u"Erneut laden"_s, u"refresh"_s, "outlined");
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, [this] { launch(m_cubit->loadData(m_input)); });
    columnLayout->addWidget(stepparts::leftAligned(m_reload));

    m_formHolder = new QWidget;
    m_formLayout = new QVBoxLayout(m_formHolder);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_formHolder);
    columnLayout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new NarrowBody(column, 920));
    m_faces->addWidget(scroll);
    // A child of the viewport, not of the scrolled column, so the line stays at the top while the
    // step scrolls.
    m_progress = new BusyLine(scroll->viewport());

    connect(m_cubit.get(), &CubitBase::changed, this, &WeighingFlowPage::onState);
    // A ready state that came before the screen listened is not missed.
    const auto &state = m_cubit->state();
    if (std::holds_alternative<WeighingFormReady>(state) ||
        std::holds_alternative<WeighingFormSuccess>(state))
        sync();
    onState();
}

WeighingFlowPage::~WeighingFlowPage() = default;

Form *WeighingFlowPage::form() const
{
    return m_form;
}

std::optional<QString> WeighingFlowPage::requestId() const
{
    return m_mail->requestId();
}

// The cast gives null for another kind of step and also when no step exists, as for a cancelled
// visit.
PdfPreview *WeighingFlowPage::receiptPreview() const
{
    auto *receipt = qobject_cast<ReceiptStep *>(m_step.data());
    return receipt ? receipt->preview() : nullptr;
}

// Two sources count as busy: a request of the cubit and a scale reading that runs inside the step.
// The second changes no cubit state, so the step reports it through busyChanged.
bool WeighingFlowPage::isBusy() const
{
    return m_cubit->busy() || (m_step && m_step->isReadingScale());
}

// Reached from the back button and from a step's closeRequested. While busy it does nothing, so
// the page is not left in the middle of a request or a scale reading.
void WeighingFlowPage::close()
{
    if (isBusy())
        return;
    m_router.pop(true);
}

void WeighingFlowPage::onState()
{
    const auto &state = m_cubit->state();
    const bool loading = std::holds_alternative<WeighingFormInitial>(state) ||
                         std::holds_alternative<WeighingFormLoading>(state);
    m_faces->setCurrentIndex(loading ? 0 : 1);
    const bool syncing = std::holds_alternative<WeighingFormReady>(state) ||
                         std::holds_alternative<WeighingFormStepCompleted>(state) ||
                         std::holds_alternative<WeighingFormWeighingCompleted>(state) ||
                         std::holds_alternative<WeighingFormSuccess>(state);
    if (syncing)
        sync();
    if (const auto *error = std::get_if<WeighingFormError>(&state)) {
        stepparts::setNotice(m_error, error->message);
        // Loading again is offered only until the first sync. After that a form is there, and the
        // operator repeats the refused step from it.
        m_reload->setVisible(!m_synced);
        // a refused step may have read newer lists (the prices a weigh-out asks again): the
        // operator sees them before pressing again
        if (m_step)
            m_step->refresh();
    } else if (!std::holds_alternative<WeighingFormSaving>(state)) {
        // Saving is excepted above, so the last error stays readable while the next attempt
        // travels; the state that follows it replaces or hides the text.
        m_error->hide();
        m_reload->hide();
    }
    // Needed for the states that do not sync, such as saving and error; after a sync, build has
    // already done this and the repeat changes nothing.
    applyBusy();
}

// Brings the controls in line with isBusy and the chips with m_draft.step. It runs at each state
// change, busy signal and build, so the costly chip work is done only where something differs.
void WeighingFlowPage::applyBusy()
{
    const bool busy = isBusy();
    if (busy)
        m_progress->raise();
    m_progress->setVisible(busy);
    m_bar->backButton()->setEnabled(!busy);
    // Blocks the mouse for the holder and all its children without disabling them, so the fields
    // keep their look and their focus.
    m_formHolder->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    // Only the cubit's requests count here: a scale reading makes the page busy but does not
    // switch the step's actions off through this call.
    if (m_step)
        m_step->setActionsEnabled(!m_cubit->busy());
    const int shown = m_draft.step;
    for (int i = 0; i < m_chips.size(); ++i) {
        auto *chip = m_chips[i];
        const bool done = i < shown;
        const char *role = i == shown ? "current" : "true";
        if (chip->property("stepChip").toByteArray() != role) {
            chip->setProperty("stepChip", role);
            // A style sheet rule that depends on a property is not evaluated again when the
            // property changes; unpolish and polish force that.
            chip->style()->unpolish(chip);
            chip->style()->polish(chip);
        }
        // A new icon re-lays out the whole step (its wrapped texts shaped again): set only on a change,
        // not at each busy switch while a request travels.
        const ChipLook look = done ? ChipLook::Done : i == shown ? ChipLook::Current : ChipLook::Ahead;
        // Before the first pass the list is empty and value(i) gives None, which no computed look
        // equals, so each chip gets its icon once. At step 2 chips 0 and 1 are Done, 2 is Current
        // and 3 is Ahead.
        if (m_chipLooks.value(i) == look)
            continue;
        m_chipLooks.resize(m_chips.size(), ChipLook::None);
        m_chipLooks[i] = look;
        const QColor color =
            i == shown ? AppTheme::scheme().onPrimaryContainer : AppTheme::scheme().onSurfaceVariant;
        chip->setIcon(done ? Icons::icon(u"check_circle"_s, color, 18, IconStyle::Filled)
                           : Icons::icon(u"radio_button_unchecked"_s, color, 18));
    }
}

// Takes the cubit's record over into the draft and shows the step that fits it. It also ends a
// correction, as correcting is reset whether or not the record changed.
void WeighingFlowPage::sync()
{
    const auto &current = m_cubit->currentRecord();
    // The draft is refilled only when the record's key differs from the last one taken over. With
    // an unchanged key, what the operator typed survives the rebuild below.
    if (current && syncKey(*current) != m_syncKey) {
        m_syncKey = syncKey(*current);
        m_draft.texts[VisitDraft::site] = current->constructionSiteText;
        const auto &clients = m_cubit->clients();
        // The client from the loaded list goes before the copy expanded in the record. A client
        // whose method is bar preselects cash; another method, or no client at all, gives
        // onAccount.
        const auto known = std::find_if(clients.begin(), clients.end(),
                                        [&](const ClientModel &c) { return current->client == c.id; });
        const std::optional<ClientModel> recordClient =
            known != clients.end() ? std::optional<ClientModel>(*known) : current->expandedClient;
        m_draft.paymentMethod = recordClient && recordClient->paymentMethod == PaymentMethod::bar
                                    ? WeighingPaymentMethod::cash
                                    : WeighingPaymentMethod::onAccount;
        m_draft.texts[VisitDraft::plate] = current->numberPlate;
        // An empty id is stored as no id, so readers of the draft have a single form of "none" to
        // test for.
        m_draft.clientId = current->client && !current->client->isEmpty() ? current->client : std::nullopt;
        m_draft.siteId = current->constructionSite && !current->constructionSite->isEmpty()
                             ? current->constructionSite
                             : std::nullopt;
        m_draft.texts[VisitDraft::weight].clear();
    }
    m_draft.correcting = false;
    m_mail->forget(); // a receipt shown again is another display
    // Step and m_synced must be set before build, which reads both to choose the form.
    m_draft.step = stepFor(current, m_cubit->receiptOffer().has_value());
    m_synced = true;
    build();
}

// ---- the step shown

void WeighingFlowPage::build()
{
    // Asked before the old form is hidden, because hiding it takes the focus away from its fields.
    // The focus is then given to the new step's save button.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_formHolder->isAncestorOf(focused);
    dropLeaving();
    if (m_form) {
        // hidden now, gone once the new step is painted
        m_form->hide();
        // Kept rather than deleted here: build can be running inside a signal of this form's own
        // step, which must outlive the call.
        m_leaving.append(m_form);
    }
    m_form = nullptr;
    m_step = nullptr;
    const auto &current = m_cubit->currentRecord();
    const bool cancelled = current && current->status == WeighingStatus::cancelled;
    const bool weighingOut = m_synced && !cancelled && m_draft.step == 1 && !m_draft.correcting;
    const bool checkout = m_synced && !cancelled && m_draft.step == 2;
    // A rebuild of the weigh-out keeps the prepared checkout, and the checkout itself uses it up.
    // A correction, a cancelled visit or another step throws it away.
    if (m_prepared && !checkout && !weighingOut)
        dropPrepared();
    if (!m_synced)
        return;

    if (checkout && m_prepared) {
        // The prepared form becomes the shown one. Clearing m_prepared hands it over, so that a
        // later dropPrepared cannot delete the visible form.
        m_form = m_prepared;
        m_step = m_preparedStep;
        m_prepared = nullptr;
        m_preparedStep = nullptr;
    } else {
        m_form = newForm();
        if (cancelled) {
            m_form->column()->addWidget(stepparts::noticeLabel(u"Dieser Vorgang wurde storniert."_s));
        } else {
            m_step = makeStep(m_draft.step, m_form);
            m_form->column()->addWidget(m_step);
        }
    }
    if (m_step) {
        // Connected only when a step is shown, so a prepared checkout is connected once and cannot
        // trigger a rebuild while it is still hidden.
        connect(m_step, &VisitStep::busyChanged, this, &WeighingFlowPage::applyBusy);
        connect(m_step, &VisitStep::rebuildRequested, this, &WeighingFlowPage::build);
        connect(m_step, &VisitStep::correctionRequested, this, &WeighingFlowPage::editRecord);
        connect(m_step, &VisitStep::closeRequested, this, &WeighingFlowPage::close);
        // A prepared checkout was made before the weigh-out was answered; this brings it up to the
        // visit as it stands now.
        m_step->refresh();
    }
    applyBusy();
    // Installed before show, so that the first paint is seen and the forms in m_leaving can go.
    m_form->installEventFilter(this);
    m_form->show(); // at once, not on the next turn of the event loop
    if (hadFocus && m_step && m_step->saveButton())
        m_step->saveButton()->setFocus();
    // Put off to a later turn of the event loop, so making the checkout does not hold up this
    // build.
    if (weighingOut && !m_prepared)
        QTimer::singleShot(0, this, &WeighingFlowPage::prepareCheckout);
}

Form *WeighingFlowPage::newForm()
{
    auto *form = new Form;
    form->hide(); // shown when its step is ready
    m_formLayout->addWidget(form);
    // the width it gets, so that it is not first laid out at a width of its own
    form->resize(m_formHolder->contentsRect().width(), form->height());
    form->column()->setSpacing(12);
    return form;
}

// Made inside the form, whose fields must lie within it.
VisitStep *WeighingFlowPage::makeStep(int step, Form *form)
{
    const VisitStepContext context{*m_cubit, m_draft, *form};
    switch (step) {
    case 0:
        return m_draft.quantityMode ? static_cast<VisitStep *>(new QuantityStep(context, form))
                                    : new WeighInStep(context, form);
    case 1:
        return new WeighOutStep(context, form);
    case 2:
        return new CheckoutStep(context, form);
    default:
        return new ReceiptStep(context, *m_mail, form);
    }
}

// While the weigh-out shows, its checkout is made, styled and measured for the body's width, out of
// sight: after the weigh-out's answer only the visit's records are left to show. Measuring the
// step's wrapped texts was most of the time between that answer and the painted checkout.
void WeighingFlowPage::prepareCheckout()
{
    // The visit may have moved on since the timer was set, and two quick rebuilds set two timers:
    // the second finds m_prepared filled and stops here.
    if (m_prepared || !m_step || m_draft.step != 1 || m_draft.correcting)
        return;
    Form *form = newForm();
    VisitStep *step = makeStep(2, form);
    form->column()->addWidget(step);
    form->ensurePolished();
    // heightForWidth is -1 when the layout's height does not depend on its width; the minimum of 1
    // keeps the size valid.
    form->resize(form->width(), qMax(1, form->heightForWidth(form->width())));
    form->layout()->activate();
    m_prepared = form;
    m_preparedStep = step;
}

void WeighingFlowPage::dropPrepared()
{
    if (m_prepared)
        m_prepared->deleteLater();
    m_prepared = nullptr;
    m_preparedStep = nullptr;
}

// Called by the next build and by the timer after the first paint, whichever comes first; the
// other then finds the list empty.
void WeighingFlowPage::dropLeaving()
{
    for (const auto &form : std::as_const(m_leaving))
        if (form)
            form->deleteLater();
    m_leaving.clear();
}

bool WeighingFlowPage::eventFilter(QObject *watched, QEvent *event)
{
    // the steps left behind go on the turn after the shown one is first painted
    if (event->type() == QEvent::Paint && watched == m_form.data()) {
        // Only the first paint matters, so the filter goes at once. The event itself is passed on,
        // and the form paints as usual.
        m_form->removeEventFilter(this);
        if (!m_leaving.isEmpty())
            QTimer::singleShot(0, this, &WeighingFlowPage::dropLeaving);
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the stored record for correction: it fills the draft from the record, typed text included,
// and rebuilds. Without a record, or while a request runs, nothing happens.
void WeighingFlowPage::editRecord()
{
    const auto &current = m_cubit->currentRecord();
    if (!current || m_cubit->busy())
        return;
    m_draft.correcting = true;
    auto &texts = m_draft.texts;
    texts[VisitDraft::reason].clear();
    auto idOrNone = [](const std::optional<QString> &id) { return id && !id->isEmpty() ? id : std::nullopt; };
    m_draft.clientId = idOrNone(current->client);
    m_draft.siteId = idOrNone(current->constructionSite);
    m_draft.materialId = idOrNone(current->material);
    texts[VisitDraft::site] = current->constructionSiteText;
    // A visit that is only weighed in offers its first weight; a later one offers the second, or 0
    // when none is stored.
    const double weight =
        current->status == WeighingStatus::weighedIn ? current->weightIn : current->weightOut.value_or(0);
    texts[VisitDraft::weight] = formatShortest(weight);
    texts[VisitDraft::quantity] = formatShortest(current->quantity);
    texts[VisitDraft::remark] = current->notes.value_or(QString());
    m_draft.quantityMode = current->isQuantity();
    m_draft.direction = current->direction.value_or(WeighingDirection::intake);
    // A visit weighed in only, or one by quantity, is corrected at step 0, where quantityMode
    // chooses the form. A visit past the weigh-in that used the scale goes to step 1, even if the
    // checkout was showing.
    m_draft.step = current->status != WeighingStatus::weighedIn && !current->isQuantity() ? 1 : 0;
    build();
}
