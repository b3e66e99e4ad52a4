/*
 * Asks for what is needed to hand a draft to a colleague or to save it as a template, then starts
 * the matching task. Each dialog only collects values; the open functions wait for its acceptance,
 * copy the values and give the caller's runner a function that creates the coroutine. The hand-off
 * passes assignee and note to the offer's holder and checks afterwards that the draft was saved.
 * The template task cuts the chosen rows out of the document, saves them through the repository
 * and reloads the catalogue.
 */
#include "features/offer_builder/presentation/widgets/offer_handoff_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "features/offer_builder/data/models/offer_template_model.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Also the base for shortening the section names in the template dialog, so both change together.
constexpr int dialogWidth = 420;

// The shared dialog frame, modal and of one width, its buttons closing it.
QVBoxLayout *handoffColumn(QDialog *dialog, const QString &title)
{
    QVBoxLayout *layout = dialogColumn(dialog, title);
    dialog->setAccessibleName(title);
    dialog->setModal(true);
    dialog->setFixedWidth(dialogWidth);
    return layout;
}

// Returns cancel first, then confirm; the std::tie calls in both constructors depend on that
// order. Confirm accepts without checking the fields, so any check on the values belongs to
// whoever handles accepted.
std::pair<QPushButton *, QPushButton *> handoffButtons(QDialog *dialog, QVBoxLayout *layout,
                                                       const QString &confirm)
{
    const DialogButtons buttons = dialogButtons(confirm);
    layout->addLayout(buttons.row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(buttons.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return {buttons.cancel, buttons.confirm};
}

// The parameters are taken by value, so the coroutine holds its own copies while suspended and
// keeps the holder alive, even when the dialog and the calling lambda are gone.
QCoro::Task<> handOff(std::shared_ptr<OfferBuilderCubit> cubit, std::optional<QString> assignee, QString note)
{
    co_await cubit->handoff(assignee, note);
    // the save records its failure instead of failing: a draft still dirty was not handed over
    if (cubit->isDirty())
        throw OfferStateError(cubit->errorText().value_or(u"Entwurf konnte nicht übergeben werden."_s));
}

QCoro::Task<> storeTemplate(std::shared_ptr<OfferBuilderCubit> cubit, QString name,
                            std::optional<QString> section)
{
    OfferTemplateValues values;
    values.name = name;
    // No section means the whole offer, and only then do the introduction and the remark from the
    // header go into the template.
    values.wholeOffer = !section.has_value();
    values.document = offerTemplateRows(cubit->document(), section).toJson();
    if (values.wholeOffer) {
        values.introduction = cubit->header().text(&OfferHeaderValues::introduction);
        values.remark = cubit->header().text(&OfferHeaderValues::remark);
    }
    values.author = cubit->repository().signedInUserId();
    // The order matters: the catalogue is reloaded once the template is stored, so that it can
    // include the new one. If saving throws, the reload is skipped and the error reaches the
    // caller.
    co_await cubit->repository().saveTemplate(offerTemplateBody(values));
    co_await cubit->reloadCatalogue();
}

} // namespace

// Without an id the document is returned whole; with one, only rows are copied, from that
// section's heading up to the next heading. For the rows A, a1, a2, B, b1 with A and B as
// sections, the id of A gives A, a1, a2 and the id of B gives B, b1. An id that matches no section
// gives an empty document.
OfferDocument offerTemplateRows(const OfferDocument &document, const std::optional<QString> &sectionRowId)
{
    if (!sectionRowId)
        return document;
    OfferDocument kept;
    bool inside = false;
    for (const auto &row : document.rows) {
        if (row.kind == offer_kind::section) {
            // A second heading while inside ends the section, so the remaining rows need no look.
            if (inside)
                break;
            inside = row.id == *sectionRowId;
        }
        if (inside)
            kept.rows.append(row);
    }
    return kept;
}

OfferHandOffDialog::OfferHandOffDialog(const OfferBuilderCubit &cubit, QWidget *parent) : QDialog(parent)
{
    auto *layout = handoffColumn(this, u"Ans Büro übergeben"_s);
    QList<DropdownItem> items{{QString(), u"Gemeinsamer Eingang"_s}};
    for (const auto &colleague : cubit.catalogue().colleagues)
        items.append({colleague.id, colleague.name});
    // An empty assignee in the header is turned into "no choice" below, so a draft nobody was
    // assigned to does not start out as a choice of the shared inbox.
    const QString current = cubit.header().text(&OfferHeaderValues::assignedTo);
    using V = OfferHandOffValues;
    // the shared inbox is an empty id, told apart from no choice at all
    const FieldCodec<std::optional<QString>> assignee{
        [](const std::optional<QString> &id) { return id ? QVariant(*id) : QVariant(); },
        [](const QVariant &id) {
            return id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
        }};
    // the note goes on the draft as typed
    const FieldCodec<QString> typed{[](const QString &text) { return QVariant(text); },
                                    [](const QVariant &text) { return text.toString(); }};
    m_binding =
        FormBinding<V>({.assignee = current.isEmpty() ? std::nullopt : std::optional<QString>(current),
                        .note = cubit.header().text(&OfferHeaderValues::notes)},
                       {.margin = 0, .spacing = 16});
    m_binding.place({
        choiceField(&V::assignee, u"colleague"_s, items, {.label = u"Kollege (optional)"_s}, assignee)
            .into(&m_colleague),
        textField(&V::note, u"note"_s, {.label = u"Interne Notiz"_s, .multiLine = true, .lines = 4}, typed)
            .into(&m_note),
    });
    layout->addWidget(m_binding.form());
    std::tie(m_cancel, m_confirm) = handoffButtons(this, layout, u"Übergeben"_s);
}

OfferHandOffValues OfferHandOffDialog::values() const
{
    return m_binding.read();
}

OfferTemplateDialog::OfferTemplateDialog(const OfferBuilderCubit &cubit, std::optional<QString> sectionRowId,
                                         QWidget *parent)
    : QDialog(parent)
{
    auto *layout = handoffColumn(this, u"Als Vorlage speichern"_s);
    QList<DropdownItem> items{{QString(), u"Gesamtes Angebot"_s}};
    const QFontMetrics metrics(font());
    // Row texts can span several lines, so they are flattened and cut to 420 - 96 = 324 pixels for
    // the list. Only the label is shortened; the choice itself is carried by the row id.
    for (const auto &row : cubit.document().rows)
        if (row.kind == offer_kind::section)
            items.append(
                {row.id, metrics.elidedText(row.text.simplified(), Qt::ElideRight, dialogWidth - 96)});
    using V = OfferTemplateChoice;
    m_binding = FormBinding<V>({.section = std::move(sectionRowId)}, {.margin = 0, .spacing = 16});
    m_binding.place({
        textField(&V::name, u"name"_s, {.label = u"Name der Vorlage"_s}).into(&m_name),
        choiceField(&V::section, u"content"_s, items, {.label = u"Inhalt"_s}).into(&m_content),
    });
    // Sizes the box by its minimum contents length and not by its longest entry, which could
    // otherwise ask for more room than the fixed dialog width gives.
    m_content->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(m_binding.form());
    auto *hint = new QLabel(u"Texte, Mengen und Preise werden als Vorgabe gespeichert. Kunden und interne "
                            u"Kalkulationen werden nicht übernommen."_s);
    hint->setWordWrap(true);
    hint->setProperty("muted", true);
    layout->addWidget(hint);
    std::tie(m_cancel, m_confirm) = handoffButtons(this, layout, u"Speichern"_s);
    m_name->lineEdit()->setFocus();
}

OfferTemplateChoice OfferTemplateDialog::values() const
{
    return m_binding.read();
}

// The runner receives a function that starts the task, not a task already running, so nothing is
// handed over before it calls that function. Rejecting the dialog never reaches the runner.
void openHandOff(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, OfferRunner run)
{
    auto *dialog = new OfferHandOffDialog(*cubit, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose); // the note goes with it, whatever the answer
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, cubit, run = std::move(run)] {
        // the values are taken now: the dialog goes once it has closed
        run([cubit, values = dialog->values()] { return handOff(cubit, values.assignee, values.note); });
    });
    dialog->open();
}

// A given section id is preselected, but the user may still switch to another section or the whole
// offer; what counts is the choice read on acceptance.
void openSaveTemplate(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, OfferRunner run,
                      std::optional<QString> sectionRowId)
{
    auto *dialog = new OfferTemplateDialog(*cubit, std::move(sectionRowId), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, cubit, run = std::move(run)] {
        // Read while the dialog still exists; the task then works from this copy alone.
        const OfferTemplateChoice choice = dialog->values();
        if (choice.name.isEmpty())
            return; // a blank name saves nothing, without a word
        run([cubit, choice] { return storeTemplate(cubit, choice.name, choice.section); });
    });
    dialog->open();
}
