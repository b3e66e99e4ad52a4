/*
 * Builds and drives the offer editor page: one stacked layout shows a loading, a refused or an
 * editor face, and rebuild() picks the face and refreshes it from the cubit. The widgets are
 * created once in the constructor, and every change signal of the cubit leads back to rebuild().
 * Most user actions go through run(), which marks the page busy, awaits the cubit's task and shows
 * a failure as a notice. The tasks are coroutines, and the page can be destroyed while one waits,
 * so they hold a guarded pointer to the page and their own share of the cubit, and test the
 * pointer after waiting. Preview, issuing and leaving all save first and go on only when that
 * worked.
 */
#include "features/offer_builder/presentation/pages/offer_builder_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/state/wait_gone.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/divider.h"
#include "core/widgets/notices.h"
#include "core/widgets/progress_spinner.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_catalogue_review.h"
#include "features/offer_builder/presentation/pages/offer_pdf_page.h"
#include "features/offer_builder/presentation/widgets/offer_catalogue.h"
#include "features/offer_builder/presentation/widgets/offer_handoff_dialog.h"
#include "features/offer_builder/presentation/widgets/offer_header_panel.h"
#include "features/offer_builder/presentation/widgets/offer_row_list.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace
{

const QString noClient = u"Bitte einen Kunden auswählen und den Entwurf speichern."_s;
const QString notSaved = u"Entwurf zuerst vollständig speichern."_s;

// The variant is stored as a dynamic property and also decides the icon colour, so a new variant
// with an icon needs its colour here too; an unlisted one gets the primary colour. An empty icon
// name leaves the button with text only.
QPushButton *button(const QString &text, const QString &variant, const QString &icon, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    if (!icon.isEmpty()) {
        const auto &scheme = AppTheme::scheme();
        const QColor color = variant == u"filled"_s  ? scheme.onPrimary
                             : variant == u"tonal"_s ? scheme.onSecondaryContainer
                                                     : scheme.primary;
        b->setIcon(Icons::icon(icon, color, 18));
    }
    b->setProperty("variant", variant);
    b->setAccessibleName(text);
    return b;
}

// Takes over the label passed in, which may come without a parent. The text has stretch 1, so
// buttons the caller adds to the layout afterwards sit at the right edge.
QFrame *band(const QString &kind, QLabel *text, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("band", kind);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(16, 8, 8, 8);
    text->setParent(frame);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return frame;
}

// The catalogue over the lower 90 % of the window, with "Fertig".
class CatalogueSheet : public QDialog
{
public:
    CatalogueSheet(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit) : QDialog(parent)
    {
        setWindowTitle(u"Positionen hinzufügen"_s);
        setAccessibleName(windowTitle());
        setWindowModality(Qt::WindowModal);
        // The sheet is created with new and nobody keeps a pointer to it, so closing has to delete
        // it.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(this);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(windowTitle(), this);
        title->setProperty("textStyle", u"titleLarge"_s);
        head->addWidget(title, 1);
        auto *done = button(u"Fertig"_s, u"text"_s, QString(), this);
        connect(done, &QPushButton::clicked, this, &QDialog::close);
        head->addWidget(done);
        column->addLayout(head);
        auto *panel = new OfferCataloguePanel(cubit, this);
        column->addWidget(panel, 1);
        // The signal is named through CubitBase because OfferBuilderCubit has an ordinary method
        // changed() that hides it. With the panel as receiver, the connection ends when the sheet
        // is deleted.
        connect(cubit.get(), &CubitBase::changed, panel, &OfferCataloguePanel::rebuild);
    }

protected:
    // The geometry is set on showing, from the window's size at that moment. A window at y 100
    // with height 1000 gives a sheet of height 900 at y 200, so both end at the same lower edge.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
            const QRect area = host->geometry();
            const int height = area.height() * 9 / 10;
            setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
        }
    }
};

} // namespace

OfferBuilderPage::OfferBuilderPage(std::shared_ptr<OfferBuilderCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    m_faces = new QStackedLayout(this);

    m_loadingFace = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(m_loadingFace);
    loadingColumn->addWidget(new ProgressSpinner(48, m_loadingFace), 0, Qt::AlignCenter);
    m_faces->addWidget(m_loadingFace);

    // the loading and refused faces close at once: nothing to save there
    m_refusedFace = new QWidget(this);
    auto *refusedColumn = new QVBoxLayout(m_refusedFace);
    refusedColumn->setContentsMargins(0, 0, 0, 0);
    auto *refusedBar = new AppBar(u"Angebot"_s, m_refusedFace);
    // Pops directly instead of calling leave(), so no flush runs from this face.
    refusedBar->setBackAction([this] { m_router.pop(); });
    refusedColumn->addWidget(refusedBar);
    m_refusedLabel = new QLabel(m_refusedFace);
    m_refusedLabel->setWordWrap(true);
    m_refusedLabel->setAlignment(Qt::AlignCenter);
    refusedColumn->addWidget(m_refusedLabel, 1);
    m_faces->addWidget(m_refusedFace);

    m_editorFace = new QWidget(this);
    m_faces->addWidget(m_editorFace);
    // Must come before the first rebuild(), which uses the bar, bands, panels and buttons created
    // here without testing them for null.
    buildEditor();

    connect(m_cubit.get(), &CubitBase::changed, this, &OfferBuilderPage::rebuild);
    // The cubit may have changed before the connection was made, so the current state is read once
    // by hand.
    rebuild();
}

OfferBuilderPage::~OfferBuilderPage() = default;

// Creates the editor's widgets and connections once. What depends on the state (texts, visibility,
// enabling) is left to rebuild(), so a new widget of that kind needs a line there as well.
void OfferBuilderPage::buildEditor()
{
    auto *column = new QVBoxLayout(m_editorFace);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new AppBar(u"Angebot erstellen"_s, m_editorFace);
    m_bar->setBackAction([this] { leave(); });
    m_savingSpinner = new ProgressSpinner(20, m_bar);
    m_bar->addWidget(m_savingSpinner);
    // The action gets an empty callback because the button opens its menu on a click, through the
    // InstantPopup mode set below.
    m_menuButton = m_bar->addAction(u"more_vert"_s, u"Menü"_s, {});
    m_menu = new QMenu(m_menuButton);
    m_saveNow = m_menu->addAction(u"Jetzt speichern"_s, this, [this] {
        // The lambda takes its own share of the cubit instead of the page. runTask() keeps the
        // lambda in its coroutine frame, so a running save still has its cubit when the page is
        // destroyed.
        auto cubit = m_cubit;
        run([cubit] { return cubit->save(); });
    });
    m_menu->addAction(u"Als Vorlage speichern"_s, this, [this] { saveTemplate(); });
    m_menu->addAction(u"Als neue Version kopieren"_s, this, [this] {
        auto cubit = m_cubit;
        run([cubit] { return cubit->saveAsCopy(); });
    });
    m_menu->addAction(u"Textbausteine verwalten"_s, this, [this] { openCatalogueReview(this, m_cubit); });
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    column->addWidget(m_bar);

    m_recoveryBand = band(
        u"notice"_s, new QLabel(u"Ein vorheriger Entwurf ist auf diesem Gerät gespeichert."_s), m_editorFace);
    auto *discard = button(u"Verwerfen"_s, u"text"_s, QString(), m_recoveryBand);
    auto *restore = button(u"Fortsetzen"_s, u"text"_s, QString(), m_recoveryBand);
    m_recoveryBand->layout()->addWidget(discard);
    m_recoveryBand->layout()->addWidget(restore);
    connect(discard, &QPushButton::clicked, this, [this] {
        auto cubit = m_cubit;
        run([cubit] { return cubit->discardRecovery(); });
    });
    connect(restore, &QPushButton::clicked, this, [this] {
        auto cubit = m_cubit;
        run([cubit] { return cubit->restoreRecovery(); });
    });
    column->addWidget(m_recoveryBand);

    // Has no parent yet; band() puts it into the error band, and rebuild() fills in the text.
    m_errorLabel = new QLabel;
    m_errorBand = band(u"error"_s, m_errorLabel, m_editorFace);
    m_reloadServer = button(u"Serverstand laden"_s, u"text"_s, QString(), m_errorBand);
    m_ownCopy = button(u"Eigene Kopie"_s, u"text"_s, QString(), m_errorBand);
    m_retrySave = button(u"Erneut speichern"_s, u"text"_s, QString(), m_errorBand);
    for (auto *b : {m_reloadServer, m_ownCopy, m_retrySave})
        m_errorBand->layout()->addWidget(b);
    connect(m_reloadServer, &QPushButton::clicked, this, [this] {
        auto cubit = m_cubit;
        run([cubit] { return cubit->reloadServer(); });
    });
    // not through the runner: no busy marking and no failure notice
    connect(m_ownCopy, &QPushButton::clicked, this, [this] { launch(m_cubit->saveAsCopy()); });
    connect(m_retrySave, &QPushButton::clicked, this, [this] {
        auto cubit = m_cubit;
        run([cubit] { return cubit->save(); });
    });
    column->addWidget(m_errorBand);

    auto *main = new QHBoxLayout;
    main->setSpacing(0);
    m_panelHolder = new QWidget(m_editorFace);
    // The width covers the catalogue and its divider together, because placeCatalogue() shows and
    // hides them as one through this holder.
    m_panelHolder->setFixedWidth(350);
    auto *holderColumn = new QHBoxLayout(m_panelHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(0);
    m_cataloguePanel = new OfferCataloguePanel(m_cubit, m_panelHolder);
    holderColumn->addWidget(m_cataloguePanel, 1);
    holderColumn->addWidget(new Divider(Qt::Vertical, m_panelHolder));
    main->addWidget(m_panelHolder);

    m_scroll = new QScrollArea(m_editorFace);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(m_scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);
    m_header = new OfferHeaderPanel(m_cubit, m_router, body);
    bodyColumn->addWidget(m_header);
    m_rows = new OfferRowList(m_cubit, body);
    // The row list only asks for the catalogue; the page opens the same sheet as for the
    // "Positionen" button.
    connect(m_rows, &OfferRowList::catalogueRequested, this, &OfferBuilderPage::catalogue);
    bodyColumn->addWidget(m_rows);
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    main->addWidget(m_scroll, 1);
    column->addLayout(main, 1);

    auto *bottom = new QFrame(m_editorFace);
    bottom->setProperty("bottomBar", true);
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(16, 8, 16, 8);
    auto *totals = new QHBoxLayout;
    auto *amounts = new QVBoxLayout;
    amounts->setSpacing(0);
    m_net = new QLabel(bottom);
    m_net->setProperty("textStyle", u"titleLarge"_s);
    amounts->addWidget(m_net);
    m_status = new QLabel(bottom);
    m_status->setProperty("muted", true);
    amounts->addWidget(m_status);
    totals->addLayout(amounts, 1);
    m_positions = button(u"Positionen"_s, u"tonal"_s, u"add"_s, bottom);
    connect(m_positions, &QPushButton::clicked, this, &OfferBuilderPage::catalogue);
    totals->addWidget(m_positions, 0, Qt::AlignTop);
    bottomColumn->addLayout(totals);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_handoff = button(u"Ans Büro"_s, u"text"_s, u"inbox"_s, bottom);
    connect(m_handoff, &QPushButton::clicked, this, [this] { handoff(); });
    actions->addWidget(m_handoff);
    m_pdf = button(u"Vorschau"_s, u"outlined"_s, u"picture_as_pdf"_s, bottom);
    connect(m_pdf, &QPushButton::clicked, this, [this] { showPdf(false); });
    actions->addWidget(m_pdf);
    m_finalize = button(u"Finalisieren"_s, u"filled"_s, QString(), bottom);
    // Finalising is the PDF task with the issuing step switched on, so after success the issued
    // PDF opens straight away.
    connect(m_finalize, &QPushButton::clicked, this, [this] { showPdf(true); });
    actions->addWidget(m_finalize);
    bottomColumn->addLayout(actions);
    column->addWidget(bottom);
}

// The accessible name doubles as the page title, so each branch of rebuild() has to set it before
// it returns.
QString OfferBuilderPage::title() const
{
    return accessibleName();
}

// Derives the whole page from the cubit and the busy flag. It runs on every cubit change and at
// both ends of a busy action, so it must stay free of side effects such as starting a save.
void OfferBuilderPage::rebuild()
{
    const OfferBuilderCubit &c = *m_cubit;
    // Comes before the checks on role and catalogue, because a catalogue not yet loaded would
    // otherwise show as a refusal during the opening.
    if (c.isLoading()) {
        setAccessibleName(u"Angebot erstellen"_s);
        m_faces->setCurrentWidget(m_loadingFace);
        return;
    }
    const QString role = c.repository().signedInRole();
    // Both conditions must hold: the role is admin or dispatcher, and the catalogue has loaded. A
    // failure known to the cubit explains the refusal; without one the catalogue text stands in,
    // also when it was the role that did not fit.
    if ((role != u"admin"_s && role != u"dispatcher"_s) || !c.catalogue().loaded) {
        setAccessibleName(u"Angebot"_s);
        m_refusedLabel->setText(c.errorText().value_or(u"Katalog konnte nicht geladen werden."_s));
        m_faces->setCurrentWidget(m_refusedFace);
        return;
    }

    const bool locked = c.locked();
    const bool issued = c.issued();
    const bool recovery = c.pendingRecovery().has_value();
    // The number is taken from the record, so an issued offer without a record keeps the general
    // title.
    const QString title =
        issued && c.record() ? u"Angebot "_s + c.record()->issuedNumber : u"Angebot erstellen"_s;
    setAccessibleName(title);
    m_bar->setTitle(title);
    m_savingSpinner->setVisible(c.isSaving());
    m_menuButton->setEnabled(!m_busy);
    m_saveNow->setVisible(!locked);

    m_recoveryBand->setVisible(recovery);
    // A conflict shows the band even without an error text, and the label then falls back to a
    // text of its own. The buttons follow the cause: with a conflict the user loads the server's
    // state or makes a copy, otherwise the save can be tried again.
    m_errorBand->setVisible(c.errorText().has_value() || c.hasConflict());
    m_errorLabel->setText(c.errorText().value_or(u"Der Entwurf wurde zwischenzeitlich verändert."_s));
    m_reloadServer->setVisible(c.hasConflict());
    m_ownCopy->setVisible(c.hasConflict());
    m_retrySave->setVisible(!c.hasConflict());

    placeCatalogue();
    refreshPieces();

    // Issued wins over dirty, so an issued offer reads "Ausgestellt" whatever the dirty flag says.
    const QString status = issued        ? u"Ausgestellt"_s
                           : c.isDirty() ? u"Noch nicht gespeichert"_s
                                         : u"Gespeichert"_s;
    m_net->setText(formatCurrencyDe(c.document().net()) + u" netto"_s);
    m_status->setText(formatCurrencyDe(c.document().gross()) + u" brutto · "_s + status);
    m_positions->setVisible(!locked);
    m_positions->setEnabled(!m_busy);
    m_handoff->setVisible(!locked);
    m_handoff->setEnabled(!m_busy);
    const QString pdfText = issued ? u"PDF öffnen"_s : u"Vorschau"_s;
    m_pdf->setText(pdfText);
    m_pdf->setAccessibleName(pdfText);
    // While a recovery copy is waiting, preview and finalising stay off until the user has chosen
    // "Fortsetzen" or "Verwerfen" in the band.
    m_pdf->setEnabled(!m_busy && !recovery);
    // Busy is tested first, so the waiting text also replaces "Finalisierung fortsetzen". That
    // text belongs to an offer that is locked but not issued; once issued, the button is hidden.
    const QString finalizeText = m_busy   ? u"Bitte warten …"_s
                                 : locked ? u"Finalisierung fortsetzen"_s
                                          : u"Finalisieren"_s;
    m_finalize->setText(finalizeText);
    m_finalize->setAccessibleName(finalizeText);
    m_finalize->setVisible(!issued);
    m_finalize->setEnabled(!m_busy && !recovery);
    m_faces->setCurrentWidget(m_editorFace);
}

void OfferBuilderPage::refreshPieces()
{
    m_header->rebuild();
    m_rows->rebuild();
    m_cataloguePanel->rebuild();
}

// At 1049 pixels the side panel is hidden, at 1050 it shows, and a locked offer hides it at any
// width. The panel is only hidden and never destroyed here, so refreshPieces() can go on using it.
void OfferBuilderPage::placeCatalogue()
{
    m_panelHolder->setVisible(width() >= panelWidthFrom && !m_cubit->locked());
}

void OfferBuilderPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize on another face needs no work here, because rebuild() places the catalogue itself
    // before it shows the editor.
    if (m_faces->currentWidget() == m_editorFace)
        placeCatalogue();
}

// open() returns at once, and the sheet deletes itself on closing.
void OfferBuilderPage::catalogue()
{
    (new CatalogueSheet(this, m_cubit))->open();
}

void OfferBuilderPage::handoff()
{
    openHandOff(this, m_cubit, busyRunner());
}

void OfferBuilderPage::saveTemplate()
{
    openSaveTemplate(this, m_cubit, busyRunner());
}

// Starts the action and returns without waiting, so the caller learns nothing of the outcome; the
// user sees a failure as a notice. Code that needs the result awaits runTask(), as leaveTask()
// does.
void OfferBuilderPage::run(std::function<QCoro::Task<>()> action)
{
    launch(runQuietly(std::move(action)));
}

std::function<void(std::function<QCoro::Task<>()>)> OfferBuilderPage::busyRunner()
{
    // A dialog may call this after the page has gone. The guarded pointer is null by then and the
    // action is dropped without being started.
    return [self = QPointer<OfferBuilderPage>(this)](std::function<QCoro::Task<>()> action) {
        if (self)
            self->run(std::move(action));
    };
}

QCoro::Task<> OfferBuilderPage::runQuietly(std::function<QCoro::Task<>()> action)
{
    co_await runTask(std::move(action));
}

// The action is a by-value parameter, so it and its captures live in the coroutine frame until the
// task ends. A result of false means that the action failed or that the page went away meanwhile,
// even if the action itself succeeded.
QCoro::Task<bool> OfferBuilderPage::runTask(std::function<QCoro::Task<>()> action)
{
    QPointer<OfferBuilderPage> alive(this);
    m_busy = true;
    rebuild();
    // The exception is kept instead of being handled in the catch block, so that success and
    // failure both pass the test of the page below before a member is touched.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure)
        Notices::show(this, OfferBuilderCubit::message(failure), NoticeKind::Info, failureNoticeMs);
    // Reached after success and failure alike; without it the buttons would stay disabled.
    m_busy = false;
    rebuild();
    co_return !failure;
}

void OfferBuilderPage::showPdf(bool finalize)
{
    run([this, finalize] { return pdfTask(finalize); });
}

// Order matters: save, check that the draft is complete, issue if asked, then fetch and show the
// PDF. Refusals are thrown as OfferStateError and become a notice in runTask(), which awaits this
// task through run().
QCoro::Task<> OfferBuilderPage::pdfTask(bool finalize)
{
    QPointer<OfferBuilderPage> alive(this);
    // Own share of the cubit, so that it outlives the page while a call below is still waiting.
    const auto cubit = m_cubit;
    co_await cubit->save();
    if (!alive)
        co_return;
    // save() does not throw, so its success is read from the state afterwards. The cubit's error
    // text comes first, then the missing client, then the general text: a conflict with a client
    // set and no error text gives "Entwurf zuerst vollständig speichern."
    const bool noClientYet = cubit->header().text(&OfferHeaderValues::client).isEmpty();
    // with a client chosen, a draft left unsaved (an edit after a conflict) is not told to pick one
    if (cubit->isDirty() || cubit->hasConflict() || noClientYet)
        throw OfferStateError(cubit->errorText().value_or(noClientYet ? noClient : notSaved));
    // An issued offer skips these checks and its PDF just opens. For a draft they hold for the
    // preview too, and the errors appear together, one on each line.
    if (!cubit->issued()) {
        const QStringList errors = cubit->document().errors();
        if (!errors.isEmpty())
            throw OfferStateError(errors.join(u'\n'));
    }
    if (finalize) {
        co_await cubit->finalize();
        if (!alive)
            co_return;
    }

    // Read only now, because finalize() may have issued the offer. This value decides between the
    // issued PDF and the preview, and it is passed to the viewer.
    const bool issued = cubit->issued();
    QByteArray pdf;
    QString fileName = u"Angebot-Entwurf.pdf"_s;
    if (issued && cubit->record()) {
        // A copy, because the cubit can replace its record while the download waits.
        const BuilderOfferModel record = *cubit->record();
        fileName = u"Angebot-"_s + record.issuedNumber + u".pdf"_s;
        auto bytes = co_await cubit->repository().issuedPdf(record);
        pdf = std::move(bytes);
    } else {
        // The preview is requested by id alone, without the draft's values. That is why the save
        // and the test for unsaved edits come first.
        const QString id = cubit->id();
        auto bytes = co_await cubit->repository().preview(id);
        pdf = std::move(bytes);
    }
    if (!alive)
        co_return;
    // the viewer belongs to the window, so that it goes when the window goes, even mid-wait
    auto *viewer = new OfferPdfPage(window(), pdf, issued, fileName);
    viewer->open();
    // Waiting for the viewer to go keeps the task running, so the page stays busy and its buttons
    // stay disabled while the PDF is open.
    co_await waitGone(viewer);
}

// Ignored while an action runs, so the page is not closed under it, and once leaving has begun, so
// a second click cannot queue a second pop.
void OfferBuilderPage::leave()
{
    if (m_busy || m_leaving)
        return;
    launch(leaveTask());
}

QCoro::Task<> OfferBuilderPage::leaveTask()
{
    QPointer<OfferBuilderPage> alive(this);
    const auto cubit = m_cubit;
    // a save that fails here is kept in the error text and the recovery copy; only a failure
    // of the flush itself keeps the page open
    std::function<QCoro::Task<>()> flush = [cubit] { return cubit->flush(); };
    const bool flushed = co_await runTask(std::move(flush));
    if (!alive || !flushed)
        co_return;
    // Set before the pop is queued. runTask() has cleared the busy flag by now, so this flag alone
    // keeps leave() from starting again.
    m_leaving = true;
    rebuild();
    // The pop waits for the next turn of the event loop, so this coroutine ends before its page
    // can be destroyed. The timer is bound to the page and lapses with it, and the test of the top
    // page keeps another page from being popped in its place.
    QTimer::singleShot(0, this, [this] {
        if (m_router.topPage() == this)
            m_router.pop(true);
    });
}
