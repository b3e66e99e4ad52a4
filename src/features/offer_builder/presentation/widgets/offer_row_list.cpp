/*
 * Shows the offer's rows as one card per row id and turns edits, menu choices, keyboard moves and
 * drags into calls on the shared cubit. Nothing is changed in the list itself: the cubit changes
 * the document, and rebuild() then compares it with the cards there are, dropping, adding,
 * refreshing and reordering as needed. Cards survive a rebuild, which keeps focus and half-typed
 * quantities. m_order holds the row order of the last rebuild, and moves and drops take their
 * positions from it, so rebuild() has to follow each change of the document.
 */
#include "features/offer_builder/presentation/widgets/offer_row_list.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/wrap_label.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/widgets/offer_entry_dialog.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyleHints>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// These texts are both the menu captions and the commands that choose() compares against, so each
// has to stay distinct.
const QString kEdit = u"Bearbeiten"_s;
const QString kUp = u"Nach oben"_s;
const QString kDown = u"Nach unten"_s;
const QString kRemove = u"Entfernen"_s;

// Word-wrapped text cut after a number of lines, the last one ending in "…"; 0 shows every line.
class ClampedLabel : public WrapLabel
{
public:
    // A new limit changes the height as well as the drawing, so the layout is told along with the
    // repaint.
    void setMaxLines(int lines)
    {
        if (lines == m_maxLines)
            return;
        m_maxLines = lines;
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Caps the wrapped height at the allowed number of lines. With a line spacing of 20, no
    // margins and a limit of 3, text that wraps to 5 lines takes 60 instead of 100, while a single
    // line still takes 20.
    int heightForWidth(int width) const override
    {
        const int all = WrapLabel::heightForWidth(width);
        if (m_maxLines <= 0)
            return all;
        return std::min(all, fontMetrics().lineSpacing() * m_maxLines + contentsMargins().top() +
                                 contentsMargins().bottom());
    }
    // About eight characters are enough as a least width, so a long text cannot force the card,
    // and with it the page, to be wide.
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().averageCharWidth() * 8, heightForWidth(width())};
    }
    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }

protected:
    // QLabel cannot shorten wrapped text, so with a limit the lines are laid out and drawn here:
    // full lines as they wrap, then the last allowed one with everything that is left, elided to
    // the width.
    void paintEvent(QPaintEvent *event) override
    {
        if (m_maxLines <= 0) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        QTextLayout layout(text(), font());
        layout.beginLayout();
        int y = area.top();
        int shown = 0;
        bool cut = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            if (shown + 1 == m_maxLines) {
                // The rest runs from this line's start to the end of the text, not just to the
                // wrap, so the elision can tell that more follows. simplified() turns line breaks
                // into blanks because it is drawn as one line.
                const QString rest = text().mid(line.textStart()).simplified();
                const QString elided = metrics.elidedText(rest, Qt::ElideRight, area.width());
                painter.drawText(QPoint(area.left(), y + metrics.ascent()), elided);
                cut = elided != rest;
                break;
            }
            line.setPosition(QPointF(0, 0));
            line.draw(&painter, QPointF(area.left(), y));
            y += metrics.lineSpacing();
            ++shown;
        }
        layout.endLayout();
        if (cut != m_cut) {
            m_cut = cut;
            setToolTip(cut ? text() : QString());
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts as a tap when the button is released inside the label, so the user can still
        // cancel by moving off it first. onTap may be unset.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QLabel::mouseReleaseEvent(event);
    }

public:
    std::function<void()> onTap;

private:
    int m_maxLines = 0;
    bool m_cut = false;
};

// Made without a parent; the layout it is added to gives it one.
QLabel *line(const QString &style = {}, bool muted = false)
{
    auto *label = new WrapLabel;
    if (!style.isEmpty())
        label->setProperty("textStyle", style);
    if (muted)
        label->setProperty("muted", true);
    return label;
}

void setShown(QWidget *widget, bool shown)
{
    // A widget never shown or hidden by hand would appear with its parent whatever isHidden() says.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide) || widget->isHidden() == shown)
        widget->setVisible(shown);
}

} // namespace

// Builds the parts of every row kind once and leaves it to present() to show those that apply, so
// a row that changes its kind keeps its card. The grip's signals are connected by
// OfferRowList::rebuild(), since a drag concerns the whole list.
OfferRowCard::OfferRowCard(OfferRowList *list, QWidget *parent) : QFrame(parent), m_list(list)
{
    setProperty("card", true);
    setProperty("rowKind", "plain");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 12);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_grip = new OfferRowGrip;
    top->addWidget(m_grip, 0, Qt::AlignTop);
    auto *text = new ClampedLabel;
    text->setCursor(Qt::PointingHandCursor);
    // Reads m_view at the moment of the tap, so it follows the latest lock state and row.
    text->onTap = [this] {
        if (!m_view.locked)
            m_list->edit(m_view.row.id);
    };
    m_text = text;
    top->addWidget(m_text, 1);
    m_menuButton = new QToolButton;
    m_menuButton->setProperty("rowMenu", true);
    m_menuButton->setIcon(Icons::icon(u"more_vert"_s, AppTheme::scheme().onSurfaceVariant, 20));
    m_menuButton->setToolTip(u"Zeile bearbeiten, verschieben oder entfernen"_s);
    m_menuButton->setAccessibleName(u"Zeilenmenü"_s);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    // The entries depend on whether the row is first or last, which changes as rows move, so the
    // menu is filled each time it opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(); });
    top->addWidget(m_menuButton, 0, Qt::AlignTop);
    layout->addLayout(top);

    m_positionPart = new QWidget;
    auto *position = new QVBoxLayout(m_positionPart);
    position->setContentsMargins(32, 0, 8, 0);
    position->setSpacing(4);
    auto *amounts = new QHBoxLayout;
    m_quantity = new TextFormField(
        u"quantity"_s,
        {.label = u"Menge"_s, .filter = weightInputFilter(), .inputHints = Qt::ImhFormattedNumbersOnly});
    m_quantity->setFixedWidth(100);
    // The signal also comes for values set by present(); m_writing lets quantityEdited() tell
    // those from typing.
    connect(m_quantity, &FormField::valueChanged, this, [this] { quantityEdited(); });
    amounts->addWidget(m_quantity, 0, Qt::AlignTop);
    amounts->addStretch();
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_price = line({}, true);
    m_price->setAlignment(Qt::AlignRight);
    m_net = line(u"titleSmall"_s);
    m_net->setAlignment(Qt::AlignRight);
    figures->addWidget(m_price);
    figures->addWidget(m_net);
    figures->addStretch();
    amounts->addLayout(figures);
    position->addLayout(amounts);
    m_optional = line(u"bodySmall"_s, true);
    m_optional->setText(u"Bei Bedarf · nicht in der Gesamtsumme"_s);
    m_measurements = line(u"bodySmall"_s, true);
    position->addWidget(m_optional);
    position->addWidget(m_measurements);
    layout->addWidget(m_positionPart);

    m_subtotal = line({}, true);
    m_subtotal->setAlignment(Qt::AlignRight);
    layout->addWidget(m_subtotal);
}

// Brings the card in line with a view and does nothing when the view equals the one shown, so the
// list can call it for every row on every rebuild. m_shown makes the first call go through even if
// the view happens to equal the default one.
void OfferRowCard::present(const View &view)
{
    if (m_shown && view == m_view)
        return;
    // The former view is kept to see whether the kind has changed; a new kind is what calls for
    // new styling.
    const View before = m_view;
    const bool fresh = !m_shown;
    m_view = view;
    m_shown = true;
    const OfferEntry &row = view.row;
    const bool section = row.kind == offer_kind::section;
    const bool position = row.isPosition();

    if (fresh || before.row.kind != row.kind) {
        setProperty("rowKind", section ? "section" : "plain");
        // Style rules that select by a property are not applied again when the property changes,
        // so the widget has to be repolished by hand.
        repolish(this);
        m_text->setProperty("textStyle", section ? "titleMedium" : "bodyLarge");
        repolish(m_text);
        // Sections and positions are cut to three lines to keep the list short; a text row has no
        // further content and shows in full.
        static_cast<ClampedLabel *>(m_text)->setMaxLines(position || section ? 3 : 0);
    }
    m_text->setText(row.text);
    setShown(m_grip, !view.locked);
    setShown(m_menuButton, !view.locked);
    setShown(m_positionPart, position);
    setShown(m_subtotal, section);
    setAccessibleName(row.text);

    if (position) {
        m_quantity->setEnabled(!view.locked);
        QLineEdit *edit = m_quantity->lineEdit();
        // Typed text stays while the user is in the field, and a text that already reads as the
        // quantity ("2," for 2) is not rewritten.
        const bool typing = edit->hasFocus();
        // The first call fills the field whatever its state. Later, an empty or unreadable text
        // counts as 0, so a field the user has cleared is not filled with a zero while the
        // quantity is 0.
        if (fresh || (!typing && offerNumber(m_quantity->text()).value_or(0) != row.quantity)) {
            // Without this flag, setting the value would pass for typing: quantityEdited() would
            // clear the row's measurements and write to the cubit in the middle of a rebuild.
            m_writing = true;
            m_quantity->setValue(offerQuantityText(row.quantity));
            m_writing = false;
        }
        m_price->setText(row.unit + u" × "_s + (row.price ? formatCurrencyDe(*row.price) : u"Preis fehlt"_s));
        m_net->setText(formatCurrencyDe(row.net()));
        setShown(m_optional, row.optional);
        setShown(m_measurements, !row.measurements.isEmpty());
        if (!row.measurements.isEmpty())
            m_measurements->setText(QString::number(row.measurements.size()) +
                                    u" gespeicherte Messfläche(n)"_s);
    }
    // The sum is part of the view because it depends on other rows. When one of those changes,
    // this section's view differs and gets past the early return above.
    if (section)
        m_subtotal->setText(u"Zwischensumme "_s + formatCurrencyDe(view.subtotal));
}

// Leaves out the moves that lead nowhere: the first row has no "Nach oben", the last no "Nach
// unten", and a single row keeps just "Bearbeiten" and "Entfernen".
QStringList OfferRowCard::menuEntries() const
{
    QStringList entries{kEdit};
    if (!m_view.first)
        entries.append(kUp);
    if (!m_view.last)
        entries.append(kDown);
    entries.append(kRemove);
    return entries;
}

void OfferRowCard::fillMenu()
{
    m_menu->clear();
    for (const QString &entry : menuEntries())
        m_menu->addAction(entry, this, [this, entry] { choose(entry); });
}

// Runs a menu command and tells whether it was accepted. The entry is checked again because the
// lock or the row's place may have changed since the menu was filled.
bool OfferRowCard::choose(const QString &entry)
{
    if (m_view.locked || !menuEntries().contains(entry))
        return false;
    // A copy, since present() can overwrite m_view while the call below is still running.
    const QString id = m_view.row.id;
    // Each of these may rebuild the list; nothing of this card is used afterwards.
    if (entry == kEdit)
        m_list->edit(id);
    else if (entry == kUp)
        m_list->move(id, -1);
    else if (entry == kDown)
        m_list->move(id, 1);
    else
        m_list->cubit().remove(id);
    return true;
}

// Sends the cubit a changed copy of the whole row. m_view keeps the old values until the next
// rebuild presents the new ones.
void OfferRowCard::quantityEdited()
{
    if (m_writing || m_view.locked)
        return;
    // Typing a quantity drops the measured areas it may have come from.
    OfferEntry row = m_view.row;
    // Empty or unreadable input is stored as a quantity of 0; it does not keep the former number.
    row.quantity = offerNumber(m_quantity->text()).value_or(0);
    row.measurements.clear();
    m_list->cubit().update(row);
}

OfferRowList::OfferRowList(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    const auto &colors = AppTheme::scheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_empty = new QWidget;
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(16, 32, 16, 32);
    empty->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(u"list_alt"_s, colors.onSurfaceVariant, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto *question = new QLabel(u"Welche Arbeiten sollen angeboten werden?"_s);
    question->setProperty("textStyle", "titleMedium");
    question->setAlignment(Qt::AlignCenter);
    question->setWordWrap(true);
    auto *choose =
        new QPushButton(Icons::icon(u"add"_s, colors.onPrimary, 18), u"Bausteine oder Vorlage wählen"_s);
    choose->setProperty("variant", "filled");
    connect(choose, &QPushButton::clicked, this, &OfferRowList::catalogueRequested);
    empty->addWidget(icon);
    empty->addWidget(question);
    empty->addWidget(choose, 0, Qt::AlignCenter);
    layout->addWidget(m_empty);

    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    layout->addWidget(m_rowsBox);
    // Belongs to the box but not to its layout, so showing it does not push the cards apart and
    // the layout's indices stay equal to the row indices.
    m_dropMarker = new QFrame(m_rowsBox);
    m_dropMarker->setProperty("dropMarker", true);
    m_dropMarker->hide();

    m_newRows = new QWidget;
    auto *buttons = new QHBoxLayout(m_newRows);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    const struct {
        QString icon, label, kind;
    } kinds[] = {{u"edit_note"_s, u"Freie Position"_s, offer_kind::position},
                 {u"segment"_s, u"Abschnitt"_s, offer_kind::section},
                 {u"notes"_s, u"Text"_s, offer_kind::text}};
    for (const auto &kind : kinds) {
        auto *button = new QPushButton(Icons::icon(kind.icon, colors.primary, 18), kind.label);
        button->setProperty("variant", "text");
        // The array of kinds is local to the constructor, so the click handler needs its own copy
        // of the text.
        const QString rowKind = kind.kind;
        connect(button, &QPushButton::clicked, this,
                [this, rowKind] { openNewEntry(window(), m_cubit, rowKind); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addWidget(m_newRows);

    m_profit = new ExpansionTile(u"Interne Kalkulation"_s);
    m_profit->setProperty("card", true);
    // Adds a caption and an amount on one line. The amount label is stored through the reference;
    // the caption is returned because the gain's wording changes later in showProfit().
    auto addFigure = [this](const QString &title, QLabel *&value) {
        auto *figure = new QHBoxLayout;
        auto *name = new QLabel(title);
        name->setWordWrap(true);
        value = new QLabel;
        value->setProperty("textStyle", "titleSmall");
        value->setAlignment(Qt::AlignRight);
        figure->addWidget(name, 1);
        figure->addWidget(value);
        m_profit->body()->addLayout(figure);
        return name;
    };
    addFigure(u"Kalkulierte Kosten"_s, m_costs);
    m_gainTitle = addFigure({}, m_gain);
    layout->addWidget(m_profit);
    layout->addStretch(1);

    // Keyboard moves of the focused row.
    addMoveShortcuts(this, [this](int steps) { moveFocused(steps); });

    // Runs last, as it needs the widgets above; it creates the first cards.
    rebuild();
}

// Follows m_order, so it gives the cards as of the last rebuild even if the cubit's document has
// changed since.
QList<OfferRowCard *> OfferRowList::cards() const
{
    QList<OfferRowCard *> result;
    result.reserve(m_order.size());
    for (const QString &id : m_order)
        result.append(m_cards.value(id));
    return result;
}

// Works in three steps: cards of vanished rows go, every remaining or new row is presented, and
// the layout is put in order. m_order keeps the old order until the end because both order tests
// compare against it.
void OfferRowList::rebuild()
{
    const OfferDocument &document = m_cubit->document();
    const bool locked = m_cubit->locked();
    const auto &rows = document.rows;

    QStringList order;
    order.reserve(rows.size());
    for (const auto &row : rows)
        order.append(row.id);

    // Cards of rows that went away; the others are kept.
    if (order != m_order) {
        const QSet<QString> present(order.cbegin(), order.cend());
        for (auto it = m_cards.begin(); it != m_cards.end();) {
            if (!present.contains(it.key())) {
                // A drag of a vanishing card is ended first; otherwise m_dragged would point to a
                // deleted card.
                if (m_dragged == it.value())
                    endDrag();
                m_rowsLayout->removeWidget(it.value());
                it.value()->hide();
                // The removal may have been started from this card's own menu, whose handler is
                // still running, so the card is hidden now and deleted once control is back in the
                // event loop.
                it.value()->deleteLater();
                it = m_cards.erase(it);
            } else {
                ++it;
            }
        }
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const OfferEntry &row = rows.at(i);
        // A reference to the map's own slot: an unknown id creates a null entry, and the
        // assignment below stores the new card there.
        OfferRowCard *&card = m_cards[row.id];
        if (!card) {
            card = new OfferRowCard(this);
            // The capture copies the pointer itself, not the map slot, so it stays right when the
            // map is changed later.
            connect(card->grip(), &OfferRowGrip::dragStarted, this, [this, card] { startDrag(card); });
            connect(card->grip(), &OfferRowGrip::dragMoved, this, &OfferRowList::dragTo);
            connect(card->grip(), &OfferRowGrip::dropped, this, &OfferRowList::drop);
            connect(card->grip(), &OfferRowGrip::dragCancelled, this, &OfferRowList::endDrag);
        }
        // The place in the list and the lock are part of the view, so a card also updates when its
        // neighbours change but its row does not.
        OfferRowCard::View view{row, i == 0, i == rows.size() - 1, locked, 0};
        if (row.kind == offer_kind::section)
            view.subtotal = document.sectionNet(i);
        card->present(view);
    }

    if (order != m_order) {
        // Only a changed order touches the layout.
        for (qsizetype i = 0; i < order.size(); ++i) {
            OfferRowCard *card = m_cards.value(order.at(i));
            // Moves just the cards that are out of place. From a, b, c to c, a, b, taking c to the
            // front is enough, as a and b then already match. A new card has index -1 and is
            // inserted here.
            if (m_rowsLayout->indexOf(card) != i) {
                m_rowsLayout->removeWidget(card);
                m_rowsLayout->insertWidget(int(i), card);
            }
            // New cards are shown after the insertion has given them a parent; shown earlier, they
            // would open as windows of their own.
            if (card->isHidden())
                card->show();
        }
        m_order = order;
    }

    setShown(m_empty, rows.isEmpty());
    setShown(m_newRows, !locked);
    showProfit();
}

// Sums up costs and gain over the included rows that have a costing, and hides the tile while
// there are no costings.
void OfferRowList::showProfit()
{
    const auto &costings = m_cubit->costings();
    setShown(m_profit, !costings.isEmpty());
    if (costings.isEmpty())
        return;
    const QList<OfferEntry> included = m_cubit->document().included();
    int costed = 0;
    double costs = 0;
    double revenue = 0;
    for (const auto &row : included) {
        // A row without a costing is left out of both sums, so revenue and costs cover the same
        // positions. With quantity 4, unit cost 10 and a net of 60, a row adds 40 and 60, which is
        // 20 of gain.
        const auto cost = costings.constFind(row.id);
        if (cost == costings.cend())
            continue;
        ++costed;
        costs += row.quantity * cost->unitCost;
        revenue += row.net();
    }
    m_profit->setSubtitle(u"%1 von %2 Positionen kalkuliert"_s.arg(costed).arg(included.size()));
    m_costs->setText(formatCurrencyDe(costs));
    // The plain wording is used when every included row is costed; otherwise the caption says that
    // the gain covers a part of the offer.
    m_gainTitle->setText(costed == included.size() ? u"Geschätzter Gewinn"_s
                                                   : u"Gewinn der kalkulierten Positionen"_s);
    m_gain->setText(formatCurrencyDe(revenue - costs));
}

void OfferRowList::edit(const QString &rowId)
{
    if (!m_cubit->locked())
        openEditEntry(window(), m_cubit, rowId);
}

// Moves a row by some steps, down when positive. In a list of four, row 1 down by one gives the
// target 3, the gap before row 3, and ends at index 2; up by one gives 0. An unknown id or a zero
// step does nothing.
void OfferRowList::move(const QString &rowId, int steps)
{
    const int from = int(m_order.indexOf(rowId));
    if (from < 0 || steps == 0)
        return;
    // The holder counts the target before the row is taken out.
    const int to = steps > 0 ? from + steps + 1 : from + steps;
    // Stops moves past either end: the first row going up gives -1, and the last of four going
    // down gives 5.
    if (to < 0 || to > m_order.size())
        return;
    m_cubit->reorder(from, to);
}

void OfferRowList::moveFocused(int steps)
{
    // The focus usually sits on something inside a card, such as the quantity field, so the search
    // climbs the parents until it meets a card. Focus outside the list ends at the top with
    // nothing moved.
    for (QWidget *widget = QApplication::focusWidget(); widget && widget != this;
         widget = widget->parentWidget())
        if (auto *card = qobject_cast<OfferRowCard *>(widget)) {
            if (!card->view().locked)
                move(card->rowId(), steps);
            return;
        }
}

void OfferRowList::startDrag(OfferRowCard *card)
{
    if (m_cubit->locked())
        return;
    m_dragged = card;
    card->setProperty("dragging", true);
    repolish(card);
    // Uses the grip's centre as a first position so that the drop marker appears before the
    // pointer has moved.
    dragTo(card->grip()->mapToGlobal(card->grip()->rect().center()));
}

// The same cards as cards(), but typed as plain widgets, because one QList type does not convert
// to the other and the drag helpers are given this one.
QList<QWidget *> OfferRowList::orderedCards() const
{
    QList<QWidget *> cards;
    for (const QString &id : m_order)
        cards.append(m_cards.value(id));
    return cards;
}

int OfferRowList::dropSlot(QPoint globalPos) const
{
    return dropGap(m_rowsBox, orderedCards(), globalPos);
}

void OfferRowList::dragTo(QPoint globalPos)
{
    // Moves reported after the drag has ended, for example because its row vanished in a rebuild,
    // are ignored.
    if (!m_dragged)
        return;
    showDropMarker(m_dropMarker, m_rowsBox, orderedCards(), dropSlot(globalPos), m_rowsLayout->spacing());
}

void OfferRowList::drop(QPoint globalPos)
{
    if (!m_dragged)
        return;
    // The id and the slot are taken before endDrag(), which clears m_dragged.
    const QString id = m_dragged->rowId();
    const int slot = dropSlot(globalPos);
    endDrag();
    const int from = int(m_order.indexOf(id));
    // A slot is the gap before the row of that index, so the gaps on both sides of the dragged row
    // leave it in place: for row 1 these are 1 and 2, while slot 3 moves it down by one. The lock
    // is tested again since it may have come during the drag.
    if (from >= 0 && slot != from && slot != from + 1 && !m_cubit->locked())
        m_cubit->reorder(from, slot);
}

// Clears the drag styling and hides the marker. It may be called with no drag running, so drop,
// cancel and rebuild() can share it.
void OfferRowList::endDrag()
{
    if (m_dragged) {
        m_dragged->setProperty("dragging", false);
        repolish(m_dragged);
    }
    m_dragged = nullptr;
    m_dropMarker->hide();
}
