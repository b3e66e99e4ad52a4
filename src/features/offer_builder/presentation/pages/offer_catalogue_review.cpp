/*
 * Lists the catalogue's text blocks for review and edits one block at a time in a dialog. The list
 * is filtered from the cubit's catalogue by search text and by a switch for unreviewed blocks, and
 * a tap opens the dialog on a copy of that block. The dialog releases or deactivates the block
 * through writeBlock(), which saves it and then reloads the catalogue in the cubit. The list is
 * rebuilt when the cubit reports a change and when a dialog ends. Writes are coroutines, so the
 * dialog checks that it still exists before it touches its widgets again.
 */
#include "features/offer_builder/presentation/pages/offer_catalogue_review.h"

#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/search_field.h"
#include "core/widgets/window_overlay.h"
#include "features/offer_builder/domain/offer_document.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

// The stored number as typed back: 12.5 gives "12,5", 40 gives "40,0".
QString numberText(double value)
{
    return formatShortest(value).replace(u'.', u',');
}

// Filters out infinity and NaN besides text that is no number. NaN matters for the range checks
// below: it is neither below 0 nor above 100 and would pass both.
std::optional<double> finiteNumber(const QString &text)
{
    const auto value = offerNumber(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Writes the block and reloads the catalogue; the text for a failure of either, or none.
QCoro::Task<std::optional<QString>> writeBlock(std::shared_ptr<OfferBuilderCubit> cubit, QString id,
                                               QJsonObject body)
{
    // Cubit, id and body are by-value parameters, so they stay valid in this coroutine even if the
    // dialog is deleted during the wait. The two calls share one try: a failed save skips the
    // reload, and a failed reload is reported although the block has been written by then.
    std::exception_ptr failure;
    try {
        co_await cubit->repository().saveBlock(id, body);
        co_await cubit->reloadCatalogue();
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<QString> text;
    if (failure)
        text = OfferBuilderCubit::message(failure);
    co_return text;
}

} // namespace

OfferCatalogueReview::OfferCatalogueReview(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Textbausteine prüfen"_s, this);
    m_bar->setBackAction([this] { Q_EMIT closeRequested(); });
    m_bar->addAction(u"add"_s, u"Neuer Baustein"_s, [this] { edit(std::nullopt); });
    layout->addWidget(m_bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->setSpacing(8);
    m_search = new SearchField(u"Text suchen"_s, this);
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        rebuild();
    });
    body->addWidget(m_search);

    auto *switchRow = new QHBoxLayout;
    m_switchLabel = new QLabel(this);
    m_switchLabel->setTextFormat(Qt::PlainText);
    m_switch = new SwitchButton(this);
    // Checked before the handler is connected. A rebuild at this point would write to m_list,
    // which is created further down.
    m_switch->setChecked(true);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        m_unreviewedOnly = on;
        rebuild();
    });
    switchRow->addWidget(m_switchLabel, 1);
    switchRow->addWidget(m_switch);
    body->addLayout(switchRow);
    layout->addLayout(body);

    m_list = new CardListView(this);
    // The row number is an index into m_listed, which holds the blocks in the order of the cards.
    // edit() takes its block by value, so a later rebuild cannot change the one being edited.
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_listed.size())
            edit(m_listed.at(row));
    });
    layout->addWidget(m_list, 1);

    connect(m_cubit.get(), &CubitBase::changed, this, &OfferCatalogueReview::rebuild);
    rebuild();
}

QString OfferCatalogueReview::switchText() const
{
    return m_switchLabel->text();
}

// Filters into m_listed first and then builds the cards from it, so that row numbers and blocks
// keep matching. Any sorting or skipping has to happen in the first loop.
void OfferCatalogueReview::rebuild()
{
    m_listed.clear();
    const QString query = m_query.toLower();
    for (const auto &block : m_cubit->catalogue().blocks) {
        if (m_unreviewedOnly && block.reviewed)
            continue;
        // The search ignores case and looks at the block's text alone, not its category. An empty
        // query is contained in every text and therefore filters nothing.
        if (!block.text.toLower().contains(query))
            continue;
        m_listed.append(block);
    }
    // Counts the rows left after both filters. With the switch on, 12 unreviewed blocks of which 3
    // match the search give "(3)".
    m_switchLabel->setText(u"Nur ungeprüfte Bausteine ("_s + QString::number(m_listed.size()) + u')');
    m_switch->setAccessibleName(m_switchLabel->text());
    QList<CardListModel::Row> rows;
    rows.reserve(m_listed.size());
    for (const auto &block : std::as_const(m_listed)) {
        CardSpec card;
        card.title = block.text;
        card.subtitles = {block.category + u" · "_s + (block.reviewed ? u"Geprüft"_s : u"Prüfung offen"_s)};
        card.trailingIcon = u"edit"_s;
        // Inactive blocks stay in the list and can still be opened; they only get a muted title.
        card.mutedTitle = !block.active;
        rows.append({block.id, card});
    }
    m_list->cardModel()->setRows(std::move(rows));
}

// Without a block the dialog starts a new one. The returned pointer is valid only until the dialog
// closes, because closing deletes it.
OfferBlockDialog *OfferCatalogueReview::edit(std::optional<OfferBlockModel> block)
{
    auto *dialog = new OfferBlockDialog(m_cubit, std::move(block), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<OfferCatalogueReview> page(this);
    // finished comes after a cancel as well as after a release, so the list is refreshed in both
    // cases.
    connect(dialog, &QDialog::finished, this, [page] {
        if (page)
            page->rebuild();
    });
    dialog->open();
    return dialog;
}

OfferCatalogueReview *openCatalogueReview(QWidget *from, std::shared_ptr<OfferBuilderCubit> cubit,
                                          std::function<void()> onClosed)
{
    auto *page = new OfferCatalogueReview(std::move(cubit));
    WindowOverlay *overlay = showOverWindow(from, page, std::move(onClosed));
    // deleteLater lets the back action that raised the signal return before the overlay is
    // destroyed.
    QObject::connect(page, &OfferCatalogueReview::closeRequested, overlay, &QObject::deleteLater);
    return page;
}

OfferBlockDialog::OfferBlockDialog(std::shared_ptr<OfferBuilderCubit> cubit,
                                   std::optional<OfferBlockModel> block, QWidget *parent)
    : QDialog(parent), m_cubit(std::move(cubit))
{
    // Decides the title, the review notes, the starting values and whether the block can be
    // deactivated.
    const bool existing = block.has_value();
    const OfferBlockModel record = block.value_or(OfferBlockModel());
    // A new block takes the id of a default-built model, so release() can make the same call for
    // new and existing blocks.
    m_id = record.id;
    const QString title = existing ? u"Text und Preis prüfen"_s : u"Neuer Textbaustein"_s;
    setAccessibleName(title);
    setModal(true);

    QVBoxLayout *layout = dialogColumn(this, title);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (existing) {
        auto *notes = new QLabel(record.reviewNotes);
        notes->setObjectName(u"reviewNotes"_s);
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        column->addWidget(notes);
    }
    // Shown only for a block with an import source. The row number is the sort order, stored as a
    // floating-point value and rounded to the nearest whole number: 41.6 reads "Zeile 42".
    if (const auto &from = record.importSource) {
        auto *line = new QLabel(u"Quelle: "_s + from->file + u" · "_s + from->sheet + u" · Zeile "_s +
                                QString::number(qint64(std::llround(record.sortOrder))));
        line->setObjectName(u"importSource"_s);
        line->setTextFormat(Qt::PlainText);
        line->setProperty("muted", true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
    }

    // Makes a check that refuses empty text and text of nothing but spaces. The message is
    // captured by value because the check outlives this call.
    const auto needed = [](QString message) {
        return [message](const QVariant &value) -> std::optional<QString> {
            if (value.toString().trimmed().isEmpty())
                return message;
            return std::nullopt;
        };
    };
    // a number shows as typed back and reads as none when it is not one
    const FieldCodec<std::optional<double>> number{
        [](const std::optional<double> &value) { return QVariant(value ? numberText(*value) : QString()); },
        [](const QVariant &text) { return finiteNumber(text.toString()); }};
    using V = OfferBlockValues;
    // A new block starts as a priced position in the category "Sonstiges" with 19 % tax. A block
    // without a price gets an empty field instead of a zero, so a missing price stays distinct
    // from a price of 0.
    m_binding = FormBinding<V>({.kind = existing ? record.kind : offer_block_kind::position,
                                .text = record.text,
                                .category = existing ? record.category : u"Sonstiges"_s,
                                .unit = record.unit,
                                .price = record.hasPrice ? std::optional<double>(record.price) : std::nullopt,
                                .taxRate = existing ? record.taxRate : 19.0},
                               {.margin = 0, .spacing = 16});
    m_form = m_binding.form();
    // The names given here are the keys that field() looks up. into() stores the field pointers
    // that showKind() and the connection below depend on, so both have to come after this call.
    m_binding.place({
        choiceField(&V::kind, u"kind"_s,
                    {{offer_block_kind::position, u"Leistung mit Preis"_s},
                     {offer_block_kind::text, u"Text ohne Preis"_s}},
                    {.label = u"Art"_s})
            .into(&m_kind),
        textField(&V::text, u"text"_s, {.label = u"Vollständiger Text"_s, .multiLine = true, .lines = 3})
            .check(needed(u"Text fehlt"_s)),
        textField(&V::category, u"category"_s, {.label = u"Kategorie"_s}).check(needed(u"Kategorie fehlt"_s)),
        textField(&V::unit, u"unit"_s, {.label = u"Einheit"_s})
            .check(needed(u"Einheit fehlt"_s))
            .into(&m_unit),
        textField(&V::price, u"price"_s,
                  {.label = u"Einzelpreis netto (€)"_s, .inputHints = Qt::ImhFormattedNumbersOnly}, number)
            .check([](const QVariant &value) -> std::optional<QString> {
                // Zero is a valid price; "-1", "abc" and an empty field are refused.
                const auto price = finiteNumber(value.toString());
                if (!price || *price < 0)
                    return u"Gültigen Preis eingeben"_s;
                return std::nullopt;
            })
            .into(&m_price),
        textField(&V::taxRate, u"taxRate"_s,
                  {.label = u"MwSt. %"_s, .inputHints = Qt::ImhFormattedNumbersOnly}, number)
            .check([](const QVariant &value) -> std::optional<QString> {
                // Both ends are allowed: 0 and 100 pass, 100,5 is refused.
                const auto rate = finiteNumber(value.toString());
                if (!rate || *rate < 0 || *rate > 100)
                    return u"Gültigen Steuersatz eingeben"_s;
                return std::nullopt;
            })
            .into(&m_tax),
    });
    connect(m_kind, &FormField::valueChanged, this, [this] { showKind(); });
    column->addWidget(m_form);

    m_error = new QLabel;
    m_error->setProperty("errorText", true);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    const DialogButtons buttons = dialogButtons(u"Geprüft und freigeben"_s);
    m_cancel = buttons.cancel;
    m_release = buttons.confirm;
    // Offered only for a stored block that is still active. Otherwise m_deactivate gets no button,
    // which is why setSaving() tests it.
    if (existing && record.active) {
        m_deactivate = new QPushButton(u"Deaktivieren"_s);
        m_deactivate->setProperty("variant", "dangerOutlined");
        // Placed directly before the release button, wherever that stands in the row.
        buttons.row->insertWidget(buttons.row->indexOf(m_release), m_deactivate);
        connect(m_deactivate, &QPushButton::clicked, this, [this] { launch(deactivate()); });
    }
    layout->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_release, &QPushButton::clicked, this, [this] { launch(release()); });

    // The signal connected above reports later changes only, so the fields are matched to the
    // starting kind once here.
    showKind();
    setFixedWidth(560);
    resize(560, 640);
}

// Null when the form has no field of that name or the field is not a text field.
TextFormField *OfferBlockDialog::field(const QString &name) const
{
    return qobject_cast<TextFormField *>(m_form->field(name));
}

QString OfferBlockDialog::errorText() const
{
    // isHidden() reports whether the label itself was hidden, so this also works while the dialog
    // is not on screen, when isVisible() would be false in any case.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Only the text kind hides unit, price and tax; any other value is treated as a position.
void OfferBlockDialog::showKind()
{
    // hidden fields keep their texts and are written all the same
    const bool position = m_kind->value().toString() != offer_block_kind::text;
    m_unit->setVisible(position);
    m_price->setVisible(position);
    m_tax->setVisible(position);
}

// Locks the buttons during a write and unlocks them after a failure. The flag is kept as well,
// because release() tests it before it starts.
void OfferBlockDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_release->setText(saving ? u"Speichert …"_s : u"Geprüft und freigeben"_s);
    m_release->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    if (m_deactivate)
        m_deactivate->setEnabled(!saving);
}

// An empty text hides the label, which is how release() clears an earlier error before a new
// attempt.
void OfferBlockDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

OfferBlockValues OfferBlockDialog::releasedValues() const
{
    return m_binding.read();
}

// An invalid form or a write already running ends this before anything is sent. After a failure
// the dialog stays open with its entries, so the user can try again.
QCoro::Task<> OfferBlockDialog::release()
{
    if (m_saving || !m_form->validate())
        co_return;
    const QPointer<OfferBlockDialog> self(this);
    // The form is read before the wait, so edits made while the write runs do not reach it.
    const QJsonObject body = offerBlockReleaseBody(releasedValues());
    setSaving(true);
    showError(QString());
    const std::optional<QString> failure = co_await writeBlock(m_cubit, m_id, body);
    // edit() sets the dialog to delete itself on closing, so it may be gone by now. The write has
    // still run to its end; only the dialog's own update is skipped.
    if (!self)
        co_return;
    if (failure) {
        setSaving(false);
        showError(*failure);
        co_return;
    }
    // Ends the dialog, and the finished signal makes the page rebuild its list.
    accept();
}

// Sends a fixed body without reading or validating the form, so edits typed into the dialog are
// not saved with it.
QCoro::Task<> OfferBlockDialog::deactivate()
{
    const QPointer<OfferBlockDialog> self(this);
    const QJsonObject body = offerBlockDeactivationBody();
    const std::optional<QString> failure = co_await writeBlock(m_cubit, m_id, body);
    if (!self)
        co_return;
    // The dialog stays open on a failure and shows the reason; only success closes it.
    if (failure) {
        showError(*failure);
        co_return;
    }
    accept();
}
