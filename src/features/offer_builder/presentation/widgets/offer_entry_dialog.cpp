/*
 * Builds the two dialogs for editing one offer row and converts between numbers and the German
 * text their fields hold. The entry dialog binds a copy of the row and its costing to a form;
 * accepting validates the form, reads it back and passes the changed row to the offer's holder.
 * From there the measurement dialog can be opened, whose checked lengths, widths and depths come
 * back through a callback and become the quantity and unit. Until the entry dialog is accepted,
 * measurements and a suggested price live only in its own fields. Both dialogs share the scrolling
 * frame, which must be filled before its height is fitted.
 */
#include "features/offer_builder/presentation/widgets/offer_entry_dialog.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/segmented_button.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

const QString kInvalid = u"Gültige Zahl eingeben"_s;

// Every number the dialogs read: finite, else none.
std::optional<double> finiteNumber(const QVariant &value)
{
    // Infinity and NaN have to be caught here: NaN compares false with everything, so the range
    // checks built on this would let it through.
    const auto number = offerNumber(value.toString());
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// With emptyPasses a blank or whitespace-only field is accepted, which suits the optional price
// and unit cost. Zero passes, -1 gets the invalid-number message.
FieldValidator atLeastZero(bool emptyPasses)
{
    return [emptyPasses](const QVariant &value) -> std::optional<QString> {
        if (emptyPasses && value.toString().trimmed().isEmpty())
            return std::nullopt;
        const auto number = finiteNumber(value);
        if (!number || *number < 0)
            return kInvalid;
        return std::nullopt;
    };
}

TextFieldOptions numberOptions(const QString &label)
{
    return {.label = label, .inputHints = Qt::ImhFormattedNumbersOnly};
}

TextFormField *numberField(const QString &key, const QString &label)
{
    return new TextFormField(key, numberOptions(label));
}

// A number as the dialog types it back, read as `fallback` when it is not one.
FieldCodec<double> numberCodec(double fallback)
{
    // The fallback is a last resort for text that does not parse; apply() validates before it
    // reads, so there the field's own check has its say first.
    return {[](const double &value) { return QVariant(offerFieldText(value)); },
            [fallback](const QVariant &text) { return offerNumber(text.toString()).value_or(fallback); }};
}

// A number that may be left empty: none then.
FieldCodec<std::optional<double>> optionalNumberCodec()
{
    return {[](const std::optional<double> &value) {
                return QVariant(value ? offerFieldText(*value) : QString());
            },
            [](const QVariant &text) -> std::optional<double> {
                // Blank text is sorted out before parsing, so an emptied price means "no price"
                // and not zero.
                const QString trimmed = text.toString().trimmed();
                return trimmed.isEmpty() ? std::nullopt : offerNumber(trimmed);
            }};
}

double sumOf(const QList<OfferMeasurement> &measurements)
{
    double sum = 0;
    for (const auto &measurement : measurements)
        sum += measurement.amount();
    return sum;
}

QString titleFor(const QString &kind)
{
    if (kind == offer_kind::section)
        return u"Abschnitt"_s;
    if (kind == offer_kind::text)
        return u"Text bearbeiten"_s;
    return u"Position bearbeiten"_s;
}

// A dialog of the given width whose content scrolls; the buttons stay below it.
QVBoxLayout *scrollingColumn(QDialog *dialog, const QString &title, int width, QHBoxLayout *buttons)
{
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *layout = dialogColumn(dialog, title);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // Both dialogs ask for more than 320, so 320 becomes the minimum and the user can narrow them.
    // The wanted width travels as a property because fitToContent() applies it only once the
    // content is there.
    dialog->setMinimumWidth(std::min(width, 320));
    dialog->setProperty("preferredWidth", width);
    return column;
}

// Tall enough for the content up to a limit past which it scrolls.
void fitToContent(QDialog *dialog)
{
    auto *scroll = dialog->findChild<QScrollArea *>();
    // A content height of 300 gives a minimum of 380; from 480 upwards the limit of 560 holds and
    // the rest scrolls.
    scroll->setMinimumHeight(std::min(scroll->widget()->sizeHint().height() + 80, 560)); // room for messages
    dialog->resize(dialog->property("preferredWidth").toInt(), dialog->sizeHint().height());
}

QPushButton *textButton(const QString &icon, const QString &text)
{
    auto *button = new QPushButton(Icons::icon(icon, AppTheme::scheme().primary, 18), text);
    button->setProperty("variant", "text");
    return button;
}

} // namespace

QString offerFieldText(double value)
{
    return formatShortest(value).replace(u'.', u',');
}

QString offerQuantityText(double value)
{
    // Rounds to three decimals first, then strips. 1200 becomes "1200.000", loses its zeros down
    // to "1200." and then the point; the loop stops at the point, so the zeros of the whole number
    // stay.
    QString text = QString::number(value, 'f', 3);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value such as -0.0001 rounds to "-0.000" and would be left as "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    return text.replace(u'.', u',');
}

// The measurements are copied from m_entry, not from the moved-from parameter; this works because
// m_entry is declared before m_measurements and so is initialised first.
OfferEntryDialog::OfferEntryDialog(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit,
                                   OfferEntry entry, bool isNew)
    : QDialog(parent), m_cubit(std::move(cubit)), m_entry(std::move(entry)), m_isNew(isNew),
      m_measurements(m_entry.measurements)
{
    const DialogButtons buttons = dialogButtons(u"Übernehmen"_s);
    m_cancel = buttons.cancel;
    m_accept = buttons.confirm;
    QVBoxLayout *column = scrollingColumn(this, titleFor(m_entry.kind), 580, buttons.row);
    // Costings are kept by the holder under the row's id, not in the row. A row without one starts
    // with an empty unit cost and a markup of 0.
    const auto costing = m_cubit->costings().constFind(m_entry.id);
    const bool costed = costing != m_cubit->costings().cend();
    m_binding = FormBinding<OfferEntryValues>(
        {.text = m_entry.text,
         .quantity = m_entry.quantity,
         .unit = m_entry.unit,
         .price = m_entry.price,
         .taxRate = m_entry.taxRate,
         .onRequest = m_entry.optional,
         .unitCost = costed ? std::optional<double>(costing->unitCost) : std::nullopt,
         .markup = costed ? costing->markup : 0},
        {.margin = 0, .spacing = 12});
    m_form = m_binding.form();
    column->addWidget(m_form);
    // qualified: the dialog's own textField() is the accessor of that field
    m_binding.place({
        ::textField(&OfferEntryValues::text, u"text"_s,
                    {.label = u"Beschreibung"_s, .multiLine = true, .lines = 3})
            .check([](const QVariant &value) -> std::optional<QString> {
                if (value.toString().trimmed().isEmpty())
                    return u"Text fehlt"_s;
                return std::nullopt;
            })
            .into(&m_text),
    });
    // Sections and texts get only the description field. For them the position fields stay null,
    // so code that touches those fields must check isPosition() first, as apply() does.
    if (m_entry.isPosition())
        buildPositionFields(m_form->column());
    column->addStretch();
    fitToContent(this);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, [this] { apply(); });
}

// The fields are placed in two groups so that the measure button lands between quantity and price.
// Must run after m_form exists, since it adds to that form's column.
void OfferEntryDialog::buildPositionFields(QVBoxLayout *column)
{
    using V = OfferEntryValues;
    m_binding.place({
        sideBySide<V>({
            ::textField(&V::quantity, u"quantity"_s, numberOptions(u"Menge"_s), numberCodec(1))
                .check([](const QVariant &value) -> std::optional<QString> {
                    // Stricter than the amounts below: a quantity of 0 is refused, while a price
                    // or tax rate of 0 is accepted.
                    const auto number = finiteNumber(value);
                    if (!number || *number <= 0)
                        return kInvalid;
                    return std::nullopt;
                })
                .into(&m_quantity),
            ::textField(&V::unit, u"unit"_s, {.label = u"Einheit"_s})
                .check([](const QVariant &value) -> std::optional<QString> {
                    if (value.toString().trimmed().isEmpty())
                        return u"Einheit fehlt"_s;
                    return std::nullopt;
                })
                .into(&m_unit),
        }),
    });

    m_measure = textButton(u"square_foot"_s, u"Aus Maßen berechnen"_s);
    auto *measureLine = new QHBoxLayout;
    measureLine->addWidget(m_measure);
    measureLine->addStretch();
    column->addLayout(measureLine);
    connect(m_measure, &QPushButton::clicked, this, [this] { measure(); });

    m_binding.place({
        sideBySide<V>({
            ::textField(&V::price, u"price"_s, numberOptions(u"Einzelpreis netto (€)"_s),
                        optionalNumberCodec())
                .check(atLeastZero(true))
                .into(&m_price),
            ::textField(&V::taxRate, u"tax"_s, numberOptions(u"MwSt. %"_s), numberCodec(m_entry.taxRate))
                .check(atLeastZero(false))
                .check([](const QVariant &value) -> std::optional<QString> {
                    // Judges the upper limit only. Text that is no number passes here, because
                    // atLeastZero() already has the message for it.
                    const auto number = finiteNumber(value);
                    if (number && *number > 100)
                        return u"Max. 100"_s;
                    return std::nullopt;
                })
                .into(&m_tax),
        }),
        switchField(&V::onRequest, u"optional"_s, u"Bei Bedarf"_s,
                    [](bool) { return u"Separat ausweisen, nicht in der Gesamtsumme"_s; })
            .into(&m_onRequest),
    });

    // the costing sits in its own panel of the form, bound all the same
    m_costing = new ExpansionTile(u"Kalkulation"_s, u"Nur intern sichtbar"_s);
    m_costing->setProperty("card", true);
    column->addWidget(m_costing);
    auto *costLine = new QHBoxLayout;
    costLine->setSpacing(12);
    m_unitCost = numberField(u"unit_cost"_s, u"Kosten pro Einheit (€)"_s);
    m_unitCost->setValidators({atLeastZero(true)});
    m_markup = numberField(u"markup"_s, u"Aufschlag %"_s);
    m_markup->setValidators({atLeastZero(false)});
    costLine->addWidget(m_unitCost, 1, Qt::AlignTop);
    costLine->addWidget(m_markup, 1, Qt::AlignTop);
    m_costing->body()->addLayout(costLine);
    // These two fields are created by hand inside the panel, so they have to be bound explicitly;
    // without it read() would not pick up what is typed in them.
    m_binding.bind(m_unitCost, &V::unitCost, optionalNumberCodec());
    m_binding.bind(m_markup, &V::markup, numberCodec(0));
    m_suggest = textButton(u"calculate"_s, u"Kosten + Aufschlag als Preis übernehmen"_s);
    m_costing->body()->addWidget(m_suggest, 0, Qt::AlignLeft);
    connect(m_suggest, &QPushButton::clicked, this, [this] { suggestPrice(); });
}

void OfferEntryDialog::measure()
{
    // The measurement dialog is a child of this one, so its callback, which captures this, does
    // not outlive the dialog it writes to.
    measureOfferQuantity(this, m_measurements, m_unit->text(),
                         [this](std::optional<QList<OfferMeasurement>> list) {
                             // No list means the user cancelled: quantity, unit and earlier
                             // measurements stay as they were.
                             if (!list || list->isEmpty())
                                 return;
                             // Kept in the dialog for now; apply() decides whether the
                             // measurements still belong to the quantity and stores them in the
                             // row.
                             m_measurements = *list;
                             m_quantity->setValue(offerQuantityText(sumOf(m_measurements)));
                             // Looking at the first measurement is enough, since answer() gives
                             // either all lines a depth or none. The unit typed before is
                             // replaced.
                             m_unit->setValue(m_measurements.first().depth ? u"m³"_s : u"m²"_s);
                         });
}

void OfferEntryDialog::suggestPrice()
{
    // Reads the fields directly, without validating the form, so unusable input leaves the price
    // untouched and shows no message.
    const auto unitCost = finiteNumber(m_unitCost->text());
    const auto markup = finiteNumber(m_markup->text());
    if (!unitCost || !markup || *unitCost < 0 || *markup < 0)
        return;
    const OfferCost cost{*unitCost, *markup};
    // The price is rounded to two decimals and written with a comma into the field, where it can
    // still be changed; nothing is stored until apply().
    m_price->setValue(formatTwoDecimals(cost.suggestedPrice()).replace(u'.', u','));
}

void OfferEntryDialog::apply()
{
    // A failed check keeps the dialog open with its messages, and neither costing nor row is
    // touched.
    if (!m_form->validate())
        return;
    const OfferEntryValues values = m_binding.read();
    // Starting from the original row carries over its id, kind and whatever else the dialog does
    // not edit.
    OfferEntry row = m_entry;
    row.text = values.text;
    if (m_entry.isPosition()) {
        // The holder refuses every change while the editor is locked; the costing follows suit.
        if (!m_cubit->locked()) {
            // A cleared unit cost removes the whole costing, its markup included. This happens
            // before add() or update(), so the costing is in place when the holder receives the
            // row.
            if (values.unitCost)
                m_cubit->costings().insert(row.id, OfferCost{*values.unitCost, values.markup});
            else
                m_cubit->costings().remove(row.id);
        }
        row.quantity = values.quantity;
        // A quantity typed over the measured one drops the measurements; the tolerance covers the
        // three decimals the quantity text keeps.
        if (!m_measurements.isEmpty() && std::abs(sumOf(m_measurements) - row.quantity) > 0.00051)
            m_measurements.clear();
        row.unit = values.unit;
        row.price = values.price;
        row.taxRate = values.taxRate;
        row.optional = values.onRequest;
        row.measurements = m_measurements;
    }
    if (m_isNew)
        m_cubit->add(row);
    else
        m_cubit->update(row);
    accept();
}

// Opens with the given measurements, one line each, or with a single blank line, so there is at
// least one line from the start. The mode switch and the lines' layout must exist before the first
// addLine(), which uses both.
MeasurementDialog::MeasurementDialog(QWidget *parent, const QList<OfferMeasurement> &measurements,
                                     const QString &unit, Result onResult)
    : QDialog(parent), m_onResult(std::move(onResult))
{
    const DialogButtons buttons = dialogButtons(u"Menge übernehmen"_s);
    m_cancel = buttons.cancel;
    m_accept = buttons.confirm;
    QVBoxLayout *column = scrollingColumn(this, u"Menge aus Maßen"_s, 530, buttons.row);

    m_mode = new SegmentedButton;
    m_mode->addSegment(u"crop_square"_s, u"Fläche"_s);
    m_mode->addSegment(u"view_in_ar"_s, u"Volumen"_s);
    // The unit text alone picks the starting mode: "m³", "m3" and "cbm" open as volume, everything
    // else as area.
    m_mode->setSelected(unit == u"m³"_s || unit == u"m3"_s || unit == u"cbm"_s ? 1 : 0);
    column->addWidget(m_mode, 0, Qt::AlignLeft);
    connect(m_mode, &SegmentedButton::selectedChanged, this, [this] { showModeAndButtons(); });

    m_linesLayout = new QVBoxLayout;
    m_linesLayout->setSpacing(8);
    column->addLayout(m_linesLayout);
    for (const auto &measurement : measurements)
        addLine(&measurement);
    if (measurements.isEmpty())
        addLine(nullptr);

    m_add = textButton(u"add"_s, u"Weitere Fläche"_s);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    column->addStretch();
    connect(m_add, &QPushButton::clicked, this, [this] { addLine(nullptr); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, [this] { answer(); });
    // Escape and closing the window also end in rejected, so the callback hears of them just as it
    // does of the cancel button. m_answered keeps it from being called a second time.
    connect(this, &QDialog::rejected, this, [this] {
        if (!m_answered && m_onResult) {
            m_answered = true;
            m_onResult(std::nullopt);
        }
    });
    showModeAndButtons();
    fitToContent(this);
}

bool MeasurementDialog::isVolume() const
{
    return m_mode->selected() == 1;
}

void MeasurementDialog::setVolume(bool volume)
{
    m_mode->setSelected(volume ? 1 : 0);
}

// The index must be below lineCount(). The depth field is included in area mode too, though it is
// hidden then.
QList<TextFormField *> MeasurementDialog::fieldsOf(int line) const
{
    const Line &l = m_lines.at(line);
    return {l.length, l.width, l.depth};
}

QPushButton *MeasurementDialog::removeButtonOf(int line) const
{
    return m_lines.size() > 1 ? m_lines.at(line).remove : nullptr;
}

void MeasurementDialog::addLine(const OfferMeasurement *measurement)
{
    // All three fields carry this check, but answer() runs it on the depth only in volume mode.
    const FieldValidator positive = [](const QVariant &value) -> std::optional<QString> {
        const auto number = finiteNumber(value);
        if (!number || *number <= 0)
            return u"Größer als 0"_s;
        return std::nullopt;
    };
    Line line{};
    line.row = new QWidget;
    auto *layout = new QHBoxLayout(line.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    line.length = numberField(u"length"_s, u"Länge (m)"_s);
    line.width = numberField(u"width"_s, u"Breite (m)"_s);
    line.depth = numberField(u"depth"_s, u"Tiefe (m)"_s);
    for (TextFormField *field : {line.length, line.width, line.depth}) {
        field->setValidators({positive});
        layout->addWidget(field, 1, Qt::AlignTop);
    }
    if (measurement) {
        line.length->setValue(offerFieldText(measurement->length));
        line.width->setValue(offerFieldText(measurement->width));
        if (measurement->depth)
            line.depth->setValue(offerFieldText(*measurement->depth));
    }
    line.remove =
        new QPushButton(Icons::icon(u"delete_outline"_s, AppTheme::scheme().onSurfaceVariant, 20), {});
    line.remove->setProperty("variant", "text");
    line.remove->setToolTip(u"Fläche entfernen"_s);
    line.remove->setAccessibleName(u"Fläche entfernen"_s);
    layout->addWidget(line.remove, 0, Qt::AlignTop);
    QWidget *row = line.row;
    // The button remembers its row widget and not an index, because indices shift when an earlier
    // line is removed.
    connect(line.remove, &QPushButton::clicked, this, [this, row] { removeLine(row); });
    // The line has to be in the list before showModeAndButtons() runs: with the second line, the
    // first one's remove button appears as well.
    m_lines.append(line);
    m_linesLayout->addWidget(row);
    showModeAndButtons();
}

void MeasurementDialog::removeLine(QWidget *row)
{
    // Keeps the last line, so answer() never hands out an empty list.
    if (m_lines.size() < 2)
        return;
    m_lines.removeIf([row](const Line &line) { return line.row == row; });
    // The click comes from a button inside this row, so deleting the row at once would destroy the
    // sender while its signal is still running. Hiding it makes it vanish immediately all the
    // same.
    row->deleteLater();
    row->hide();
    showModeAndButtons();
}

void MeasurementDialog::showModeAndButtons()
{
    const bool volume = isVolume();
    for (const Line &line : std::as_const(m_lines)) {
        // The depth is hidden, not cleared: switching to area and back brings the typed value
        // back.
        line.depth->setVisible(volume);
        line.remove->setVisible(m_lines.size() > 1);
    }
}

void MeasurementDialog::answer()
{
    const bool volume = isVolume();
    bool valid = true;
    for (const Line &line : std::as_const(m_lines)) {
        // validate() stands before && on purpose of order: the other way round, the first bad
        // field would end the checks and later ones would show no message.
        valid = line.length->validate() && valid;
        valid = line.width->validate() && valid;
        if (volume)
            valid = line.depth->validate() && valid;
        else
            line.depth->clearError();
    }
    if (!valid)
        return;
    QList<OfferMeasurement> result;
    for (const Line &line : std::as_const(m_lines)) {
        OfferMeasurement measurement;
        // The dereferences here depend on the validation above, which accepts a field only if
        // finiteNumber() finds a value in it. In area mode the depth stays unset, which measure()
        // reads as m².
        measurement.length = *finiteNumber(line.length->text());
        measurement.width = *finiteNumber(line.width->text());
        if (volume)
            measurement.depth = *finiteNumber(line.depth->text());
        result.append(measurement);
    }
    m_answered = true;
    // The callback is copied while the dialog is certain to exist and runs only after accept() has
    // closed it.
    const Result onResult = m_onResult;
    accept();
    if (onResult)
        onResult(result);
}

MeasurementDialog *measureOfferQuantity(QWidget *parent, const QList<OfferMeasurement> &measurements,
                                        const QString &unit, MeasurementDialog::Result onResult)
{
    // The dialog owns itself and goes when it closes, so the returned pointer must not be kept
    // beyond that.
    auto *dialog = new MeasurementDialog(parent, measurements, unit, std::move(onResult));
    dialog->open();
    return dialog;
}

void openNewEntry(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, const QString &kind)
{
    OfferEntry entry;
    // The id is made before the dialog opens, because apply() files the costing under it before
    // the row joins the offer.
    entry.id = newOfferRowId();
    entry.kind = kind;
    entry.unit = u"Stk"_s;
    entry.quantity = 1;
    entry.taxRate = 19;
    (new OfferEntryDialog(parent, std::move(cubit), entry, true))->open();
}

void openEditEntry(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, const QString &rowId)
{
    for (const auto &row : cubit->document().rows)
        if (row.id == rowId) {
            (new OfferEntryDialog(parent, std::move(cubit), row, false))->open();
            // Ends at the first match. Going on would also be wrong because cubit was moved into
            // the dialog and is empty by now.
            return;
        }
}
