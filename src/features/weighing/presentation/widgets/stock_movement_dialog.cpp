/*
 * Lets the operator book a manual stock movement through a form bound to ManualStockMovement.
 * Codecs translate between the texts in the fields and the typed members, and setPrices() supplies
 * the materials to choose from. save() validates, completes the movement with the material's name,
 * locks the dialog and waits for the cubit. The dialog closes on success and is unlocked again
 * with the message on a refusal.
 */
#include "features/weighing/presentation/widgets/stock_movement_dialog.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_format.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "features/weighing/data/models/manual_stock_movement.h"
#include "features/weighing/presentation/cubits/inventory_cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{
// Serves as the dropdown value and as the text the codec compares with, so the two cannot drift
// apart.
const QString kWithdrawal = u"manualSubtract"_s;
} // namespace

std::optional<double> manualQuantity(const QString &text)
{
    const auto value = parseDecimal(text);
    // The finite check is needed besides the comparison: NaN <= 0 is false, so NaN would otherwise
    // pass, and so would infinity. "2,5" gives 2.5, while "0" and "-1" give nothing.
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return value;
}

StockMovementDialog::StockMovementDialog(std::shared_ptr<InventoryCubit> cubit, QWidget *parent)
    : QDialog(parent), m_cubit(std::move(cubit))
{
    setModal(true);
    QVBoxLayout *layout = dialogColumn(this, u"Lagerbewegung"_s);

    using V = ManualStockMovement;
    // Maps the two dropdown values to a bool. A value other than the withdrawal one reads as an
    // addition.
    const FieldCodec<bool> withdrawal{
        [](const bool &out) { return QVariant(out ? kWithdrawal : u"manualAdd"_s); },
        [](const QVariant &type) { return type.toString() == kWithdrawal; }};
    // Writing ignores the number and gives an empty text, so the field opens blank instead of with
    // a 0. Reading falls back to 0 for an unusable text, which the field's checks stop before
    // save() reads the form.
    const FieldCodec<double> quantity{
        [](const double &) { return QVariant(QString()); },
        [](const QVariant &text) { return manualQuantity(text.toString()).value_or(0); }};
    // the notes as typed; whether they were touched at all is told apart on save
    const FieldCodec<std::optional<QString>> notes{
        [](const std::optional<QString> &text) { return QVariant(text.value_or(QString())); },
        [](const QVariant &text) { return std::optional<QString>(text.toString()); }};
    m_binding = FormBinding<V>({}, {.margin = 0, .spacing = 16});
    m_form = m_binding.form();
    m_binding.place({
        choiceField(&V::priceId, u"material"_s, {},
                    {.label = u"Material auswählen"_s, .prefixIcon = u"category"_s})
            .check(requiredValidator())
            .into(&m_material),
        choiceField(&V::withdrawal, u"type"_s,
                    {{u"manualAdd"_s, u"Manuelle Zugabe"_s}, {kWithdrawal, u"Manuelle Entnahme"_s}},
                    {.label = u"Typ"_s, .prefixIcon = u"swap_vert"_s}, withdrawal)
            .into(&m_type),
        textField(&V::quantity, u"quantity"_s,
                  {.label = u"Menge (t)"_s,
                   .prefixIcon = u"scale"_s,
                   .suffixText = u"t"_s,
                   .inputHints = Qt::ImhFormattedNumbersOnly},
                  quantity)
            .check(requiredValidator())
            .check([](const QVariant &value) -> std::optional<QString> {
                const QString text = value.toString();
                // Two messages for two mistakes: "abc" is not a number at all, while "0" or "-3"
                // is one but not a usable quantity.
                if (!parseDecimal(text))
                    return u"Bitte Zahl eingeben"_s;
                if (!manualQuantity(text))
                    return u"Bitte eine Menge größer als 0 eingeben"_s;
                return std::nullopt;
            })
            .into(&m_quantity),
        textField(&V::notes, u"notes"_s,
                  {.label = u"Notizen"_s, .prefixIcon = u"notes"_s, .multiLine = true, .lines = 2}, notes)
            .into(&m_notes),
    });
    // Connected after the fields are placed. The flag is not taken back, so typing a note and
    // deleting it again still counts as touched and sends an empty text.
    connect(m_notes, &FormField::valueChanged, this, [this] { m_notesTouched = true; });
    layout->addWidget(m_form);

    m_error = new QLabel;
    m_error->setProperty("errorText", true);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    m_save = new BusyButton(u"Speichern"_s);
    const DialogButtons buttons = dialogButtons(m_save);
    m_cancel = buttons.cancel;
    layout->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { launch(save()); });
    setMinimumWidth(360);
}

void StockMovementDialog::setPrices(QList<BulkGoodsPriceModel> prices)
{
    // The list is kept besides the dropdown items because save() looks up the name by the chosen
    // id.
    m_prices = std::move(prices);
    QList<DropdownItem> items;
    for (const auto &price : std::as_const(m_prices))
        items.append({price.id, price.name});
    m_material->setItems(std::move(items));
}

QString StockMovementDialog::errorText() const
{
    // isHidden() tells whether the label itself was hidden, even while the dialog is not on
    // screen; isVisible() would be false then. A hidden label may still carry the text of an
    // earlier refusal, so the text alone is not enough.
    return m_error->isHidden() ? QString() : m_error->text();
}

void StockMovementDialog::setBusy(bool busy)
{
    m_save->setBusy(busy);
    m_cancel->setEnabled(!busy);
    m_form->setEnabled(!busy);
}

QCoro::Task<> StockMovementDialog::save()
{
    // A second click during a running save ends here, so one movement is not sent twice.
    if (m_save->isBusy() || !m_form->validate())
        co_return;
    const QString priceId = m_material->value().toString();
    const auto price = std::find_if(m_prices.cbegin(), m_prices.cend(),
                                    [&priceId](const BulkGoodsPriceModel &p) { return p.id == priceId; });
    // The offered prices may have been replaced since the choice was made. With an id that is no
    // longer in the list there is no name to send, so nothing is stored.
    if (price == m_prices.cend()) {
        m_material->validate();
        co_return;
    }
    ManualStockMovement movement = m_binding.read();
    // Not bound to a field, so it has to be filled in from the chosen price.
    movement.materialName = price->name;
    // The codec turns an untouched field into an empty text; resetting it keeps "no note given"
    // apart from "note cleared".
    if (!m_notesTouched)
        movement.notes.reset();

    QPointer<StockMovementDialog> self(this); // the page may go while the server works
    m_error->hide();
    setBusy(true);
    // The coroutine holds its own share of the cubit, so the cubit outlives the call even if the
    // dialog and its member are destroyed meanwhile.
    const auto cubit = m_cubit;
    const auto refusal = co_await cubit->addTransaction(movement);
    // Must stay ahead of the first access to a member after the wait.
    if (!self)
        co_return;
    setBusy(false);
    if (refusal) {
        m_error->setText(u"Lagerbewegung nicht gespeichert: "_s + *refusal);
        m_error->show();
        co_return;
    }
    // The notice is shown on the parent because this dialog closes right after it.
    if (QWidget *host = parentWidget())
        Notices::show(host, u"Lagerbewegung gespeichert"_s);
    accept();
}
