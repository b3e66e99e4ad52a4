/*
 * Shows one offer or order document and turns clicks into operations of a shared state holder,
 * whose answers come back through onState. There the loaded data is copied into the members,
 * render builds a fresh body from them, and setBusy sets which controls may be used. Coroutines
 * and callbacks that outlast a wait hold a QPointer to the page and their own copy of the cubit
 * and the id, since the page may be closed meanwhile. The form for a partial or final invoice lies
 * over the window and shares the same cubit, so while it is open this page keeps its own notices
 * back.
 */
#include "features/offers/presentation/pages/offer_detail_page.h"

#include "core/pdf/pdf_service.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "core/widgets/section_card.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/window_overlay.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "features/offers/presentation/pages/abschlag_form_page.h"
#include "features/offers/presentation/widgets/offer_detail_parts.h"
#include "features/shared/routes/paths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the widgets once, then takes one of two ways: a handed-in offer is rendered at once,
// while a bare id shows the loading panel until the cubit has read the record. m_hasOffer is set
// in the initializer list, before the body moves the offer out of the optional.
OfferDetailPage::OfferDetailPage(std::optional<OfferModel> offer, QString id,
                                 std::shared_ptr<OfferDetailCubit> cubit, Router &router,
                                 ReceiptPdf receiptPdf, QWidget *parent)
    : QWidget(parent), m_hasOffer(offer.has_value()), m_cubit(std::move(cubit)), m_router(router),
      m_receiptPdf(std::move(receiptPdf))
{
    // Without an offer m_offer carries just the id, so the first load and the retry action can
    // read it from the same place.
    if (offer)
        m_offer = std::move(*offer);
    else
        m_offer.id = std::move(id);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Angebot"_s);
    m_bar->setBackAction([this] { m_router.pop(); });
    m_printReceipt =
        m_bar->addAction(u"print"_s, u"Wiegeschein drucken"_s, [this] { printWeighingReceipt(); });
    m_edit = m_bar->addAction(u"edit"_s, u"Angebot bearbeiten"_s, [this] { openBuilder(); });
    m_pdf = m_bar->addAction(u"picture_as_pdf"_s, u"PDF herunterladen"_s, [this] { downloadPdf(); });
    m_menuButton = m_bar->addAction(u"more_vert"_s, u"Aktionen"_s, {});
    m_menu = new QMenu(m_menuButton);
    m_menu->setAccessibleName(u"Aktionen"_s);
    // The entries depend on the status at the moment of opening, so they are built anew each time
    // instead of once here.
    connect(m_menu, &QMenu::aboutToShow, this, &OfferDetailPage::fillMenu);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(m_bar);

    // thin, under the bar: an operation is running and the actions wait for it
    m_busyBar = new QProgressBar;
    // Equal limits of 0 put a QProgressBar into its moving mode, which shows activity without a
    // percentage.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setAccessibleName(u"Wird ausgeführt"_s);
    m_busyBar->hide();
    layout->addWidget(m_busyBar);

    m_panel = new StatePanel;
    m_panel->setOnRetry([this] { launch(m_cubit->loadOffer(m_offer.id)); });
    layout->addWidget(m_panel, 1);

    // Connected before the first load is launched, so that a state set right at its start is not
    // missed.
    connect(m_cubit.get(), &CubitBase::changed, this, &OfferDetailPage::onState);
    // The handed-in offer is enough for the body, but an order's partial invoices still have to be
    // read. Until that load answers, m_childrenRead is false and the two invoice buttons stay
    // disabled.
    if (m_hasOffer) {
        render();
        if (OfferDetailCubit::hasPartialInvoices(m_offer))
            launch(m_cubit->loadOffer(m_offer.id));
    } else {
        // With m_hasOffer false the render below sets the bar and returns before it touches the
        // panel, so the loading view stays.
        m_panel->showLoading();
        render();
        launch(m_cubit->loadOffer(m_offer.id));
    }
    // Picks up the present state of the cubit, also where it was already loading before this page
    // connected to it.
    setBusy(running());
}

OfferDetailPage::~OfferDetailPage() = default;

AbschlagFormPage *OfferDetailPage::abschlagForm() const
{
    return m_form.data();
}

bool OfferDetailPage::running() const
{
    return std::holds_alternative<OfferDetailLoading>(m_cubit->state());
}

bool OfferDetailPage::isShown() const
{
    return m_router.isShown(this);
}

// Runs on every change of the cubit. Loaded data replaces the members as one set before render,
// because render and the setBusy inside it read the children, the amounts and m_childrenRead
// together.
void OfferDetailPage::onState()
{
    const OfferDetailState &state = m_cubit->state();
    // an open form speaks for both pages
    const bool formSpeaks = !m_form.isNull();
    if (const auto *loaded = std::get_if<OfferDetailLoaded>(&state)) {
        m_offer = loaded->offer;
        m_children = loaded->children;
        m_billed = loaded->alreadyBilled;
        m_remaining = loaded->remaining;
        m_childrenRead = OfferDetailCubit::hasPartialInvoices(m_offer);
        m_hasOffer = true;
        render();
    } else if (const auto *ready = std::get_if<OfferDetailPdfReady>(&state)) {
        printPdf(ready->bytes, QString());
    } else if (const auto *error = std::get_if<OfferDetailError>(&state)) {
        // A first load that failed has no body to keep, so the error takes the panel's place and
        // offers the retry. Once an offer is shown, an error is just a notice and the body stays
        // as it was.
        if (!m_hasOffer)
            m_panel->showError(pb::errorText(error->message));
        else if (!formSpeaks)
            Notices::show(this, pb::errorText(error->message));
    } else if (const auto *success = std::get_if<OfferDetailSuccess>(&state)) {
        if (!formSpeaks)
            Notices::show(this, success->message);
        // An operation can finish after the user has gone elsewhere; popping then would close some
        // other page.
        if (isShown())
            m_router.pop(true);
        // Leaves before setBusy, so the page is not touched again once it has been handed back to
        // the router.
        return;
    }
    setBusy(running());
}

// Enables or disables everything that starts an operation. The bar's buttons exist from the
// constructor on, but the two invoice buttons belong to the body and are null for documents
// without billing, hence the checks. When idle, the final invoice also needs children that were
// read, an amount left over and the cubit's consent: with m_remaining at 0 it stays disabled.
void OfferDetailPage::setBusy(bool busy)
{
    m_busyBar->setVisible(busy);
    for (QWidget *control : {static_cast<QWidget *>(m_printReceipt), static_cast<QWidget *>(m_edit),
                             static_cast<QWidget *>(m_pdf), static_cast<QWidget *>(m_menuButton)})
        control->setEnabled(!busy);
    for (auto *button : std::as_const(m_childPdf))
        button->setEnabled(!busy);
    if (m_abschlag)
        m_abschlag->setEnabled(!busy && m_childrenRead);
    if (m_schluss)
        m_schluss->setEnabled(!busy && m_childrenRead && m_remaining > 0 &&
                              OfferDetailCubit::canCreateSchlussrechnung(m_children));
    // The open menu was filled while nothing ran, so its entries would start a second operation if
    // it stayed open.
    if (busy && m_menu->isVisible())
        m_menu->close();
}

// Rebuilds the whole body from the members instead of updating it. The pointers into the old body
// are cleared first, so that setBusy and the accessors cannot reach widgets that are being
// replaced, nor find an invoice button that the new body lacks.
void OfferDetailPage::render()
{
    renderBar();
    m_summary = nullptr;
    m_abschlag = nullptr;
    m_schluss = nullptr;
    m_childPdf.clear();
    m_chips = nullptr;
    // Leaves the panel alone, which shows either the loading view or the error of the first load.
    if (!m_hasOffer)
        return;

    const OfferModel &o = m_offer;
    const ScrollingDetail body = scrollingDetail(nullptr, QMargins(16, 16, 16, 24), 12);
    body.column->parentWidget()->setObjectName(u"offerDetailBody"_s);
    m_chips = offerChips(o);
    body.column->addWidget(m_chips);
    body.column->addWidget(offerClientCard(o));
    body.column->addWidget(offerFactsCard(o));
    addOfferLines(body.column, o);
    // The notes may be absent or an empty string; both leave the card out.
    if (o.notes && !o.notes->isEmpty()) {
        auto *notes = new SectionCard(u"notes"_s, u"Notizen"_s);
        notes->addText(*o.notes);
        body.column->addWidget(notes);
    }
    if (OfferDetailCubit::hasPartialInvoices(o))
        addBilling(body.column);
    // Takes up spare height, so the cards keep to the top of a tall window.
    body.column->addStretch();
    m_panel->setContent(body.scroll);
    m_panel->showContent();
    // Fresh buttons start out enabled, so the present state has to be applied to them again.
    setBusy(running());
}

// Chooses the bar's actions by document. A weighing receipt can just be printed, so edit, PDF and
// menu disappear; other documents lose the print button, and edit also needs a quotation and the
// right to edit offers. Before the offer is read none of them is visible.
void OfferDetailPage::renderBar()
{
    const OfferModel &o = m_offer;
    const bool receipt = OfferDetailCubit::isWeighingReceipt(o);
    m_bar->setTitle(m_hasOffer ? displayName(o.documentType) : u"Angebot"_s);
    setAccessibleName(m_bar->title());

    m_printReceipt->setVisible(m_hasOffer && receipt);
    m_edit->setVisible(m_hasOffer && !receipt && o.documentType == DocumentType::quotation &&
                       m_cubit->mayEditOffers());
    // Must stay the same test as in openBuilder, or the button would announce one thing and do
    // another. A draft without an invoicing id is edited in place; an open offer, or a draft that
    // already has such an id, is copied as a new version.
    const bool editable = o.status == OfferStatus::draft && !hasNinjaId(o);
    const QString editText = editable ? u"Angebot bearbeiten"_s : u"Als neue Version kopieren"_s;
    m_edit->setIcon(
        Icons::icon(editable ? u"edit"_s : u"content_copy"_s, AppTheme::scheme().onSurfaceVariant));
    m_edit->setToolTip(editText);
    m_edit->setAccessibleName(editText);
    // downloadPdf turns back without an invoicing id, so the button is offered under the same
    // condition.
    m_pdf->setVisible(m_hasOffer && !receipt && hasNinjaId(o));
    m_menuButton->setVisible(m_hasOffer && !receipt);
}

// Adds the billing part to the body that render is building, and fills m_summary, m_childPdf and
// the two buttons for setBusy. Before the children have been read, the billed and remaining
// amounts are still those of the members' start, 0 and 0.
void OfferDetailPage::addBilling(QVBoxLayout *column)
{
    const auto &scheme = AppTheme::scheme();
    column->addWidget(heading(u"Abschlagsrechnungen"_s, HeadingWeight::Bold));
    m_summary = new BillingSummary(m_offer.calculatedTotalGross(), m_billed, m_remaining, {.withBar = true});
    detailCard(column)->addWidget(m_summary);

    for (const auto &child : std::as_const(m_children)) {
        QHBoxLayout *line = addChildInvoiceRow(column, child);
        // Such a child keeps its row but gets no button, so positions in m_childPdf need not match
        // those in m_children. With three children, the second without an id, the button at index
        // 1 belongs to the third child.
        if (!hasNinjaId(child))
            continue;
        // Copied for the click handler, because the next load replaces m_children and a reference
        // to the child would dangle.
        const QString ninjaId = *child.invoiceNinjaId;
        const DocumentType type = child.documentType;
        auto *pdf = makeIconButton(u"picture_as_pdf"_s, u"PDF herunterladen"_s, line->parentWidget());
        connect(pdf, &QToolButton::clicked, this, [this, ninjaId, type] {
            if (!m_cubit->busy())
                launch(m_cubit->downloadPdf(ninjaId, type));
        });
        line->addWidget(pdf);
        m_childPdf.append(pdf);
    }
    if (m_children.isEmpty()) {
        auto *text = new QLabel(u"Keine Abschlagsrechnungen vorhanden"_s);
        text->setProperty("muted", true);
        text->setWordWrap(true);
        detailCard(column)->addWidget(text);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_abschlag = new QPushButton(Icons::icon(u"add"_s, scheme.primary, 18), u"Abschlagsrechnung erstellen"_s);
    m_abschlag->setProperty("variant", u"outlined"_s);
    m_abschlag->setAccessibleName(m_abschlag->text());
    connect(m_abschlag, &QPushButton::clicked, this, [this] { openAbschlagForm(false); });
    m_schluss = new QPushButton(u"Schlussrechnung erstellen"_s);
    m_schluss->setProperty("variant", u"filled"_s);
    m_schluss->setAccessibleName(m_schluss->text());
    connect(m_schluss, &QPushButton::clicked, this, [this] { openAbschlagForm(true); });
    buttons->addWidget(m_abschlag, 1);
    buttons->addWidget(m_schluss, 1);
    column->addLayout(buttons);
}

// Reads the chips from the widgets themselves, so it tells what is on screen. Before the first
// render with an offer there is no chip row and the list is empty.
QStringList OfferDetailPage::chipTexts() const
{
    QStringList texts;
    if (m_chips)
        for (auto *chip : m_chips->findChildren<StatusChip *>())
            texts.append(chip->text());
    return texts;
}

QStringList OfferDetailPage::bodyTexts() const
{
    QStringList texts;
    // isVisibleTo asks whether a label would show if the content did. Labels therefore count even
    // while the window itself is hidden, and those hidden on purpose are left out.
    if (QWidget *content = m_panel->content())
        for (auto *label : content->findChildren<QLabel *>())
            if (!label->text().isEmpty() && label->isVisibleTo(content))
                texts.append(label->text());
    return texts;
}

// Empties the menu and adds what the status and type allow. A draft without an offer document gets
// the transfer and, below a separator, the deletion; an open quotation gets accept and reject; an
// open invoice gets paid; an accepted document gets invoice and delivery note. While the cubit is
// busy, and for weighing receipts, the menu stays empty.
void OfferDetailPage::fillMenu()
{
    m_menu->clear();
    if (m_cubit->busy() || OfferDetailCubit::isWeighingReceipt(m_offer))
        return;
    const OfferModel &o = m_offer;
    const QColor color = AppTheme::scheme().onSurfaceVariant;
    // The reference to color is fine because entry is called in this method alone. The actions
    // outlive it and capture just the page, so they read m_offer when clicked.
    const auto entry = [this, &color](const QString &value, const QString &icon, const QString &text,
                                      std::function<void()> action) {
        QAction *item = m_menu->addAction(Icons::icon(icon, color, 20), text, this, std::move(action));
        // The data is a key that does not depend on the displayed text.
        item->setData(value);
    };
    const bool quotation = o.documentType == DocumentType::quotation;
    if (o.status == OfferStatus::draft && !o.hasOfferDocument)
        entry(u"sync"_s, u"upload"_s, u"Synchronisieren"_s,
              [this] { launch(m_cubit->syncToInvoiceNinja(m_offer)); });
    if (o.status == OfferStatus::open && quotation) {
        entry(u"accept"_s, u"check"_s, u"Als angenommen markieren"_s,
              [this] { launch(m_cubit->updateStatus(m_offer.id, OfferStatus::accepted)); });
        entry(u"reject"_s, u"close"_s, u"Als abgelehnt markieren"_s,
              [this] { launch(m_cubit->updateStatus(m_offer.id, OfferStatus::rejected)); });
    }
    if (o.status == OfferStatus::accepted) {
        entry(u"invoice"_s, u"receipt"_s, u"Rechnung erstellen"_s,
              [this] { launch(m_cubit->convertToInvoice(m_offer)); });
        entry(u"delivery_note"_s, u"local_shipping"_s, u"Lieferschein erstellen"_s,
              [this] { launch(m_cubit->createDeliveryNote(m_offer)); });
    }
    if (o.status == OfferStatus::open && o.documentType == DocumentType::invoice)
        entry(u"paid"_s, u"payment"_s, u"Als bezahlt markieren"_s,
              [this] { launch(m_cubit->updateStatus(m_offer.id, OfferStatus::paid)); });
    if (o.status == OfferStatus::draft) {
        m_menu->addSeparator();
        QAction *remove = m_menu->addAction(Icons::icon(u"delete"_s, AppTheme::scheme().error, 20),
                                            u"Löschen"_s, this, [this] { confirmDelete(); });
        remove->setData(u"delete"_s);
    }
}

// Refills the menu first, so the answer fits the present state and not the last opening.
QStringList OfferDetailPage::menuEntries()
{
    fillMenu();
    QStringList entries;
    for (auto *action : m_menu->actions())
        if (!action->isSeparator())
            entries.append(action->text());
    return entries;
}

// Opens the builder on this record or on a copy of it, by the same test that renderBar uses for
// the label.
void OfferDetailPage::openBuilder()
{
    if (m_cubit->busy())
        return;
    const bool editable = m_offer.status == OfferStatus::draft && !hasNinjaId(m_offer);
    const QString location =
        (editable ? paths::orderBuilder(m_offer.id) : paths::orderBuilderCopy(m_offer.id));
    QPointer<OfferDetailPage> self(this);
    Router *router = &m_router;
    auto cubit = m_cubit;
    const QString id = m_offer.id;
    // Runs when the builder is left, whatever result it brings, because the record may have been
    // changed there. The page is checked before the router is asked about it, and nothing is read
    // if another page is on top by then.
    m_router.push(location, {}, [self, router, cubit, id](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadOffer(id));
    });
}

// Turns a failure to open the dialog into a notice, so that no exception escapes into the slot or
// coroutine that called.
void OfferDetailPage::printPdf(const QByteArray &pdf, const QString &jobName)
{
    try {
        PdfService::openPrintDialog(this, pdf, jobName);
    } catch (const std::exception &error) {
        Notices::show(this, u"PDF konnte nicht geöffnet werden: "_s + QString::fromUtf8(error.what()));
    }
}

// Laying out the receipt and opening the dialog share one try, so a failure in either gives the
// same notice. It works on the offer at hand and does not go through the cubit.
void OfferDetailPage::printWeighingReceipt()
{
    QByteArray pdf;
    try {
        pdf = m_receiptPdf(m_offer);
        PdfService::openPrintDialog(this, pdf, u"Wiegeschein.pdf"_s);
    } catch (const std::exception &error) {
        Notices::show(this,
                      u"Wiegeschein konnte nicht geöffnet werden: "_s + QString::fromUtf8(error.what()));
    }
}

// Two ways lead to the PDF. With an offer document it is awaited in fetchBuilderPdf; otherwise the
// cubit loads it and the bytes arrive in onState as OfferDetailPdfReady. The check for the
// invoicing id also guards the dereference of the optional below.
void OfferDetailPage::downloadPdf()
{
    if (m_cubit->busy() || m_fetchingPdf || !hasNinjaId(m_offer))
        return;
    if (m_offer.hasOfferDocument)
        launch(fetchBuilderPdf());
    else
        launch(m_cubit->downloadPdf(*m_offer.invoiceNinjaId, m_offer.documentType));
}

// Waits for the issued PDF and prints it. The id and number are copied before the wait, because a
// load in between may replace m_offer.
QCoro::Task<> OfferDetailPage::fetchBuilderPdf()
{
    QPointer<OfferDetailPage> self(this);
    const auto cubit = m_cubit; // the page may close while we wait
    const QString id = m_offer.id;
    const QString number = m_offer.issuedNumber;
    // The flag is the real lock against a second fetch: a state change during the wait can enable
    // the button again through setBusy, but downloadPdf still turns the click away.
    m_fetchingPdf = true;
    m_pdf->setEnabled(false);
    QByteArray pdf;
    std::exception_ptr failure;
    try {
        auto bytes = co_await cubit->issuedPdf(id);
        pdf = std::move(bytes);
    } catch (...) {
        // Kept until the page is known to be there, since showing the notice needs it.
        failure = std::current_exception();
    }
    // Comes before any use of a member: after the wait this may point to a destroyed page, and
    // self is then null.
    if (!self || !self->isShown())
        co_return;
    m_fetchingPdf = false;
    setBusy(running());
    if (failure) {
        Notices::show(this,
                      u"PDF konnte nicht geöffnet werden: "_s + pb::errorText(launchFailureText(failure)));
        co_return;
    }
    // The number names the print job: 17 gives "Angebot-17.pdf".
    printPdf(pdf, u"Angebot-"_s + number + u".pdf"_s);
}

void OfferDetailPage::confirmDelete()
{
    if (!m_cubit->busy())
        launch(askAndDelete());
}

// Asks first and deletes after a yes. The id is taken before the dialog opens, so the record
// deleted is the one shown when the question was asked.
QCoro::Task<> OfferDetailPage::askAndDelete()
{
    QPointer<OfferDetailPage> self(this); // the page may go while the dialog is open
    const auto cubit = m_cubit;
    const QString id = m_offer.id;
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    // Repeats the busy check of confirmDelete, as another operation may have started while the
    // dialog was open. self is tested before it is used to ask whether the page is shown.
    if (!confirmed || !self || cubit->busy() || !self->isShown())
        co_return;
    co_await cubit->deleteOffer(id);
}

// Opens at most one form. It waits for the children because the form derives its number and
// starting lines from them. m_form is a QPointer and turns null by itself once the form is
// destroyed, which allows the next one.
void OfferDetailPage::openAbschlagForm(bool schluss)
{
    if (m_cubit->busy() || !m_childrenRead || m_form)
        return;
    auto *form = new AbschlagFormPage(m_offer, m_children, schluss, m_cubit);
    m_form = form;
    QPointer<OfferDetailPage> self(this);
    const auto cubit = m_cubit;
    const QString id = m_offer.id;
    WindowOverlay *overlay = showOverWindow(this, form);
    // The overlay is the receiver, not the page, so it is removed even if the page has gone. It is
    // deleted later because the signal is still being delivered at this point. After a save the
    // order is read again to bring in the new invoice and the changed amounts.
    connect(form, &AbschlagFormPage::closed, overlay, [self, cubit, id, overlay](bool saved) {
        overlay->deleteLater();
        if (saved && self && self->isShown())
            launch(cubit->loadOffer(id));
    });
}
