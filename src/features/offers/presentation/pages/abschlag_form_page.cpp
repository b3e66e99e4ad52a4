/*
 * Builds the form for a partial or final invoice on an order and passes its values to the shared
 * OfferDetailCubit. The lines are held in m_lines, outside the form binding that reads the date
 * and the notes. save starts the operation and sets m_saving; onState follows the cubit and either
 * closes the page or makes it ready for another try. m_closed ends all of this, so closed is
 * emitted at most once.
 */
#include "features/offers/presentation/pages/abschlag_form_page.h"

#include "core/pocketbase/error_text.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "features/offers/presentation/widgets/offer_detail_parts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The number is taken from m_children, not from the parameter, which has been moved from by then.
// This needs m_children to be declared before m_number.
AbschlagFormPage::AbschlagFormPage(OfferModel order, QList<OfferModel> children, bool schluss,
                                   std::shared_ptr<OfferDetailCubit> cubit, QWidget *parent)
    : QWidget(parent), m_order(std::move(order)), m_children(std::move(children)), m_schluss(schluss),
      m_number(OfferDetailCubit::nextAbschlagNumber(m_children)), m_cubit(std::move(cubit))
{
    const QString title = m_schluss ? u"Schlussrechnung"_s : u"%1. Abschlagsrechnung"_s.arg(m_number);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(title);
    m_bar->setBackAction([this] {
        // Going back after a finished save must not report a second, contradictory result.
        if (!m_closed) {
            m_closed = true;
            Q_EMIT closed(false);
        }
    });
    layout->addWidget(m_bar);

    m_form = new Form;
    m_binding = FormBinding<AbschlagFormValues>(m_form, {});
    QVBoxLayout *column = m_form->column();
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    auto *parentCard = new QFrame;
    parentCard->setProperty("card", true);
    parentCard->setAccessibleName(u"Übergeordneter Auftrag"_s);
    auto *parentColumn = new QVBoxLayout(parentCard);
    parentColumn->setContentsMargins(16, 16, 16, 16);
    parentColumn->setSpacing(6);
    QLabel *head = heading(u"Übergeordneter Auftrag"_s, HeadingWeight::Bold, u"titleSmall"_s);
    parentColumn->addWidget(head);
    if (m_order.title && !m_order.title->isEmpty()) {
        auto *orderTitle = new QLabel(*m_order.title);
        orderTitle->setWordWrap(true);
        parentColumn->addWidget(orderTitle);
    }
    auto *clientName = new QLabel(m_order.expandedClient ? m_order.expandedClient->displayName() : QString());
    clientName->setWordWrap(true);
    clientName->setProperty("muted", true);
    parentColumn->addWidget(clientName);
    // Example: an order of 1190 gross with children of 300 and 400 shows 700 billed and 490
    // remaining. The remainder turns negative when the children add up to more than the order.
    double billed = 0;
    for (const auto &child : std::as_const(m_children))
        billed += child.calculatedTotalGross();
    const double gross = m_order.calculatedTotalGross();
    m_summary = new BillingSummary(gross, billed, gross - billed, {.boldGross = true});
    parentColumn->addWidget(m_summary);
    column->addWidget(parentCard);

    m_date = new DateFormField(u"voucherDate"_s, {.label = u"Belegdatum"_s});
    m_date->setValidators({requiredValidator()});
    column->addWidget(m_date);
    m_binding.bind(m_date, &AbschlagFormValues::voucherDate);

    // the editor brings its own heading "Positionen"
    m_editor = new LineItemEditor;
    m_editor->setArticles({});
    column->addWidget(m_editor);
    connect(m_editor, &LineItemEditor::linesChanged, this, &AbschlagFormPage::setLines);

    m_notes = new TextFormField(u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 3});
    column->addWidget(m_notes);
    m_binding.bind(m_notes, &AbschlagFormValues::notes);

    m_draft = new BusyButton(u"Als Entwurf speichern"_s);
    m_draft->setProperty("variant", u"outlined"_s);
    connect(m_draft, &QPushButton::clicked, this, [this] { save(false); });
    m_sync = new BusyButton(u"Synchronisieren"_s);
    m_sync->setProperty("variant", u"filled"_s);
    connect(m_sync, &QPushButton::clicked, this, [this] { save(true); });
    column->addSpacing(8);
    column->addWidget(m_draft);
    column->addWidget(m_sync);
    column->addStretch();
    addScrollingForm(layout, m_form);

    // A final invoice starts with the order's lines and the deductions; a partial one starts
    // empty, and save refuses it until a line is added.
    setLines(m_schluss ? OfferDetailCubit::schlussrechnungLines(m_order, m_children)
                       : QList<LineItemModel>{});

    connect(m_cubit.get(), &CubitBase::changed, this, &AbschlagFormPage::onState);
    // Takes over the state the cubit already has, since the signal only reports later changes; an
    // operation already running shows the buttons as busy.
    onState();
}

// Also receives the editor's own changes, so m_lines, which save reads, and the lines shown in the
// editor stay the same.
void AbschlagFormPage::setLines(QList<LineItemModel> lines)
{
    m_lines = std::move(lines);
    m_editor->setLines(m_lines);
}

void AbschlagFormPage::save(bool transfer)
{
    // The cubit ignores a create while it is busy. Without that check here, m_saving would be set
    // for a save that never started, and the end of the other operation could close the page.
    if (m_closed || m_saving || m_cubit->busy())
        return;
    if (m_lines.isEmpty()) {
        Notices::show(this, u"Keine Positionen vorhanden"_s);
        return;
    }
    if (!m_form->validate())
        return;
    const AbschlagFormValues values = m_binding.read();
    // The field gives only a day, so the current time is added: 5 March picked at 14:30 becomes 5
    // March, 14:30. Without a valid day the present moment is used.
    const QDateTime date = values.voucherDate.isValid() ? QDateTime(values.voucherDate, QTime::currentTime())
                                                        : QDateTime::currentDateTime();
    const std::optional<QString> notes = values.notes;
    // Set before the launch, because the cubit may change state before launch returns and onState
    // relies on this flag.
    m_saving = true;
    if (m_schluss)
        launch(m_cubit->createSchlussrechnung(m_lines, notes, m_order, transfer, date));
    else
        launch(m_cubit->createAbschlagsrechnung(m_number, m_lines, notes, m_order, transfer, date));
}

void AbschlagFormPage::onState()
{
    if (m_closed)
        return;
    const OfferDetailState &state = m_cubit->state();
    const bool busy = std::holds_alternative<OfferDetailLoading>(state);
    // Both buttons follow any Loading of the shared cubit, including an operation this page did
    // not start.
    m_draft->setBusy(busy);
    m_sync->setBusy(busy);
    // Loaded also follows an ordinary load of the offer, so it counts as a finished save only
    // while one of this page's saves is under way.
    if (std::holds_alternative<OfferDetailLoaded>(state) && m_saving) {
        // Set before the signal, so that a state change caused by a receiver finds the page
        // already closed.
        m_closed = true;
        Q_EMIT closed(true);
    } else if (const auto *success = std::get_if<OfferDetailSuccess>(&state)) {
        Notices::show(this, success->message);
        m_closed = true;
        Q_EMIT closed(true);
    } else if (const auto *error = std::get_if<OfferDetailError>(&state)) {
        Notices::show(this, pb::errorText(error->message));
        // The page stays open with its entries and save works again; a later Loaded from a mere
        // reload will not close it.
        m_saving = false;
    }
}
