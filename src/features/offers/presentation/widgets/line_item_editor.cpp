/*
 * Edits the lines of a document as a column of cards and reports each change as a complete new
 * list. A card emits its edited line, the editor finds the card's index, builds the new list from
 * m_lines and emits it. m_lines itself changes only in setLines(), so the host must hand the list
 * back before the next edit, or that edit starts from the old lines. Dragging and keyboard moves
 * end in the same path, as do articles picked from the sheet.
 */
#include "features/offers/presentation/widgets/line_item_editor.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/drag_grip.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "features/offers/domain/line_item_list.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QString euros(double amount)
{
    return formatTwoDecimals(amount) + u" €"_s;
}

// A new child widget counts as hidden although nobody hid it, and it would appear together with
// its parent. The attribute test makes the first call go through even then; later calls act only
// on a real change.
void setShown(QWidget *widget, bool shown)
{
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide) || widget->isHidden() == shown)
        widget->setVisible(shown);
}

// Writes the text unless the field already reads as the value (or shows its usual form), so the
// cursor stays where the user types.
void showNumber(TextFormField *field, double value, const QString &shown)
{
    // With the value 2.5, a typed "2.50" parses to the same number and stays as typed. Text that
    // does not parse equals no number, so it is replaced by the usual form.
    const QString text = field->text();
    if (text == shown || parseDecimal(text) == value)
        return;
    field->setValue(shown);
}

} // namespace

LineItemCard::LineItemCard(QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setProperty("rowKind", "plain");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_grip = new DragGrip;
    top->addWidget(m_grip, 0, Qt::AlignVCenter);
    m_name = new TextFormField(u"name"_s, {.label = u"Name"_s});
    top->addWidget(m_name, 1);
    m_delete = new QToolButton;
    m_delete->setIcon(Icons::icon(u"delete"_s, AppTheme::scheme().error, 20));
    m_delete->setToolTip(u"Position löschen"_s);
    m_delete->setAccessibleName(m_delete->toolTip());
    m_delete->setAutoRaise(true);
    top->addWidget(m_delete, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(32, 0, 4, 0);
    figures->setSpacing(8);
    // The input hint guides on-screen keyboards but does not block characters, so quantityEdited()
    // must expect text that is not a number.
    m_quantity =
        new TextFormField(u"quantity"_s, {.label = u"Menge"_s, .inputHints = Qt::ImhFormattedNumbersOnly});
    m_unit = new TextFormField(u"unitName"_s, {.label = u"Einheit"_s});
    m_price = new TextFormField(u"unitPriceNet"_s, {.label = u"Einzelpreis (netto)"_s,
                                                    .suffixText = u"€"_s,
                                                    .filter = decimalInputFilter(),
                                                    .inputHints = Qt::ImhFormattedNumbersOnly});
    figures->addWidget(m_quantity, 2);
    figures->addWidget(m_unit, 2);
    figures->addWidget(m_price, 3);
    m_total = new QLabel;
    m_total->setProperty("textStyle", "titleSmall");
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves room for a six-digit amount, so the fields beside it keep their width while smaller
    // totals gain or lose digits.
    m_total->setMinimumWidth(m_total->fontMetrics().horizontalAdvance(u"000000.00 €"_s));
    figures->addWidget(m_total, 0, Qt::AlignBottom);
    column->addLayout(figures);

    connect(m_name, &FormField::valueChanged, this, [this] { nameEdited(); });
    connect(m_quantity, &FormField::valueChanged, this, [this] { quantityEdited(); });
    connect(m_unit, &FormField::valueChanged, this, [this] { unitEdited(); });
    connect(m_price, &FormField::valueChanged, this, [this] { priceEdited(); });
    connect(m_delete, &QToolButton::clicked, this, &LineItemCard::deleteRequested);
}

void LineItemCard::present(const LineItemModel &line)
{
    // Stored before the fields are written, because the edit handlers build their result from this
    // line.
    m_line = line;
    // Marks the writes below as the host's own. Without it, a change signal from setValue would go
    // out as a user edit and could come back through setLines().
    m_writing = true;
    if (m_name->text() != line.name)
        m_name->setValue(line.name);
    if (m_unit->text() != line.unitName)
        m_unit->setValue(line.unitName);
    showNumber(m_quantity, line.quantity, formatShortest(line.quantity));
    showNumber(m_price, line.unitPriceNet, formatTwoDecimals(line.unitPriceNet));
    m_writing = false;
    // Computed from the line, not from the field texts: 2.5 at 12.40 gives 31, even while a field
    // holds unfinished input.
    m_total->setText(euros(line.quantity * line.unitPriceNet));
    setAccessibleName(line.name);
}

// The edit is a copy of the line last presented with one value replaced, so the line's other
// values travel along unchanged. m_line stays as it is until the next present().
void LineItemCard::nameEdited()
{
    if (!m_writing)
        Q_EMIT edited(m_line.copyWith({.name = m_name->text()}));
}

void LineItemCard::unitEdited()
{
    if (!m_writing)
        Q_EMIT edited(m_line.copyWith({.unitName = m_unit->text()}));
}

void LineItemCard::quantityEdited()
{
    if (m_writing)
        return;
    // Tests whether a number was read, not its size, so 0 is reported like any other quantity.
    // With an empty or unreadable field nothing goes out and the line keeps its last quantity.
    if (const auto quantity = parseDecimal(m_quantity->text()))
        Q_EMIT edited(m_line.copyWith({.quantity = *quantity}));
}

void LineItemCard::priceEdited()
{
    if (m_writing)
        return;
    if (const auto price = parseDecimal(m_price->text()))
        Q_EMIT edited(m_line.copyWith({.unitPriceNet = *price}));
}

ArticlePickSheet::ArticlePickSheet(QWidget *parent, QList<ArticleModel> articles)
    : QDialog(parent), m_articles(std::move(articles))
{
    setWindowTitle(u"Aus Artikel"_s);
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    auto *column = new QVBoxLayout(this);
    column->addWidget(heading(u"Aus Artikel"_s));
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_list = new QListWidget;
    m_list->setAccessibleName(u"Artikel"_s);
    m_list->setWordWrap(true);
    // Rows are added in the order of m_articles and pick() uses the row as an index into it, so
    // sorting or filtering the widget would return the wrong article.
    for (const auto &article : m_articles) {
        const QString detail = formatTwoDecimals(article.unitPriceNet) + u" € / "_s + article.unitName;
        const QString category = displayName(article.category);
        auto *item = new QListWidgetItem(article.name + u'\n' + detail + u" · "_s + category);
        // The visible text spans two lines; assistive tools get the name and the details
        // separately.
        item->setData(Qt::AccessibleTextRole, article.name);
        item->setData(Qt::AccessibleDescriptionRole, QString(detail + u", "_s + category));
        m_list->addItem(item);
    }
    setShown(m_list, !m_articles.isEmpty());
    column->addWidget(m_list, 1);
    // With the list hidden, the stretch takes up the free height and keeps the heading at the top.
    if (m_articles.isEmpty())
        column->addStretch(1);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
}

void ArticlePickSheet::pick(int row)
{
    if (row < 0 || row >= m_articles.size())
        return;
    // The article is copied first and the sheet closed before the signal, so receivers run with
    // the sheet out of the way. Deletion on close waits for the event loop, which keeps this
    // object alive for the emit.
    const ArticleModel article = m_articles.at(row);
    close();
    Q_EMIT picked(article);
}

void ArticlePickSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Over the lower 60 % of the window at first; the grip lets it grow.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = host->geometry();
        // For a window 1000 high at y 100, the sheet is 600 high and starts at y 500, flush with
        // the lower edge; it can grow to 900.
        const int height = area.height() * 6 / 10;
        setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
        setMaximumHeight(area.height() * 9 / 10);
    }
    m_list->setFocus();
}

LineItemEditor::LineItemEditor(QWidget *parent) : QWidget(parent)
{
    const auto &colors = AppTheme::scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->addWidget(heading(u"Positionen"_s), 1);
    m_fromArticle = new QPushButton(Icons::icon(u"inventory_2"_s, colors.primary, 18), u"Aus Artikel"_s);
    m_fromArticle->setProperty("variant", "text");
    m_fromArticle->setAccessibleName(m_fromArticle->text());
    m_freeLine = new QPushButton(Icons::icon(u"add"_s, colors.primary, 18), u"Freitext-Position"_s);
    m_freeLine->setProperty("variant", "text");
    m_freeLine->setAccessibleName(m_freeLine->text());
    head->addWidget(m_fromArticle);
    head->addWidget(m_freeLine);
    column->addLayout(head);

    m_empty = new QFrame;
    m_empty->setProperty("card", true);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(16, 24, 16, 24);
    auto *emptyText = new QLabel(u"Keine Positionen vorhanden"_s);
    emptyText->setProperty("muted", true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyText);
    column->addWidget(m_empty);

    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    column->addWidget(m_rowsBox);
    // A child of the rows box but not in its layout, so it can be placed between cards without
    // pushing them apart.
    m_dropMarker = new QFrame(m_rowsBox);
    m_dropMarker->setProperty("dropMarker", true);
    m_dropMarker->hide();

    m_totals = new QFrame;
    m_totals->setProperty("card", true);
    auto *totals = new QVBoxLayout(m_totals);
    auto addRow = [totals](const QString &title, bool bold) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(title);
        auto *value = new QLabel;
        value->setAlignment(Qt::AlignRight);
        if (bold) {
            name->setProperty("textStyle", "titleSmall");
            value->setProperty("textStyle", "titleSmall");
        }
        row->addWidget(name, 1);
        row->addWidget(value);
        totals->addLayout(row);
        return value;
    };
    m_net = addRow(u"Netto gesamt"_s, false);
    m_gross = addRow(u"Brutto gesamt"_s, true);
    column->addWidget(m_totals);

    connect(m_freeLine, &QPushButton::clicked, this, [this] {
        // Works on a copy, since m_lines must keep matching the cards until the host answers.
        QList<LineItemModel> lines = m_lines;
        lines.append(line_items::freeLine());
        Q_EMIT lineAppended();
        change(lines);
    });
    connect(m_fromArticle, &QPushButton::clicked, this, &LineItemEditor::openArticles);

    addMoveShortcuts(this, [this](int steps) { moveFocused(steps); });

    // Brings a new editor into its empty state, with the placeholder shown and rows and totals
    // hidden.
    setLines({});
}

void LineItemEditor::setLines(const QList<LineItemModel> &lines)
{
    // Replaced before the cards are matched, so from here until the loops finish the two lists can
    // differ in length; indexOf() allows for that.
    m_lines = lines;
    if (m_dragged && !m_cards.contains(m_dragged))
        endDrag();
    // Card i always stands for line i; surplus cards go, missing ones are added at the end.
    while (m_cards.size() > lines.size()) {
        LineItemCard *card = m_cards.takeLast();
        if (card == m_dragged)
            endDrag();
        m_rowsLayout->removeWidget(card);
        card->hide();
        // This call can come from the card's own delete signal, so the card is hidden now and
        // destroyed later; deleting it at once would destroy the sender while it is still
        // emitting.
        card->deleteLater();
    }
    while (m_cards.size() < lines.size()) {
        auto *card = new LineItemCard(m_rowsBox);
        // The index is looked up when the signal arrives. A card already taken out of the list
        // yields -1 and its edit is dropped.
        connect(card, &LineItemCard::edited, this, [this, card](const LineItemModel &line) {
            const int index = indexOf(card);
            if (index >= 0)
                change(line_items::replaced(m_lines, index, line));
        });
        connect(card, &LineItemCard::deleteRequested, this, [this, card] {
            const int index = indexOf(card);
            if (index >= 0) {
                Q_EMIT lineRemoved(index);
                change(line_items::removed(m_lines, index));
            }
        });
        connect(card->grip(), &DragGrip::dragStarted, this, [this, card] { startDrag(card); });
        connect(card->grip(), &DragGrip::dragMoved, this, &LineItemEditor::dragTo);
        connect(card->grip(), &DragGrip::dropped, this, &LineItemEditor::drop);
        connect(card->grip(), &DragGrip::dragCancelled, this, &LineItemEditor::endDrag);
        m_rowsLayout->addWidget(card);
        m_cards.append(card);
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_cards.at(i)->present(lines.at(i));

    setShown(m_empty, lines.isEmpty());
    setShown(m_rowsBox, !lines.isEmpty());
    setShown(m_totals, !lines.isEmpty());
    m_net->setText(euros(line_items::netSum(lines)));
    m_gross->setText(euros(line_items::grossSum(lines)));
}

// A sheet that is already open works on its own copy, so new articles show up at the next opening.
void LineItemEditor::setArticles(const QList<ArticleModel> &articles)
{
    m_articles = articles;
}

void LineItemEditor::openArticles()
{
    if (m_sheet)
        return;
    m_sheet = new ArticlePickSheet(this, m_articles);
    // The pointer is cleared on destruction, not on closing, so a request between the two is still
    // ignored.
    connect(m_sheet, &QObject::destroyed, this, [this] { m_sheet = nullptr; });
    connect(m_sheet, &ArticlePickSheet::picked, this, [this](const ArticleModel &article) {
        // The lines are read when the article is picked, so changes made since the sheet opened
        // are kept.
        QList<LineItemModel> lines = m_lines;
        lines.append(line_items::articleLine(article));
        Q_EMIT lineAppended();
        change(lines);
    });
    m_sheet->open();
}

void LineItemEditor::change(const QList<LineItemModel> &lines)
{
    Q_EMIT linesChanged(lines);
}

// Bounded by both lists, so a surplus card whose line is already gone gets -1 instead of an index
// past the end of m_lines.
int LineItemEditor::indexOf(const QObject *card) const
{
    for (int i = 0; i < m_cards.size() && i < m_lines.size(); ++i)
        if (m_cards.at(i) == card)
            return i;
    return -1;
}

void LineItemEditor::dropLine(int from, int gap)
{
    // Gaps run from 0, before the first line, to the line count, after the last. The gaps directly
    // before and after the line would leave it in place, so nothing is emitted for them.
    if (from < 0 || from >= m_lines.size() || gap < 0 || gap > m_lines.size() || gap == from ||
        gap == from + 1)
        return;
    // Taking the line out shifts those behind it: from 1 to gap 3 ends at index 2, while from 3 to
    // gap 1 ends at index 1.
    Q_EMIT lineMoved(from, from < gap ? gap - 1 : gap);
    change(line_items::movedToGap(m_lines, from, gap));
}

void LineItemEditor::moveFocused(int steps)
{
    // Climbs from the focused widget to the card around it, so the shortcut works from any field
    // in a card. Focus outside a card ends the loop without a move.
    for (QWidget *widget = QApplication::focusWidget(); widget && widget != this;
         widget = widget->parentWidget())
        if (auto *card = qobject_cast<LineItemCard *>(widget)) {
            const int index = indexOf(card);
            // Negative steps move towards the start. A target beyond either end is refused, not
            // clamped.
            const int to = index + steps;
            if (index < 0 || to < 0 || to >= m_lines.size())
                return;
            Q_EMIT lineMoved(index, to);
            change(line_items::movedBy(m_lines, index, steps));
            // The focus follows the line to the card that shows it now.
            if (to < m_cards.size())
                m_cards.at(to)->grip()->setFocus();
            return;
        }
}

void LineItemEditor::startDrag(LineItemCard *card)
{
    m_dragged = card;
    card->setProperty("dragging", true);
    // The style has to be applied again before a rule that depends on the property takes effect.
    repolish(card);
    // Shows the marker at once, using the grip's centre until the first pointer move arrives.
    dragTo(card->grip()->mapToGlobal(card->grip()->rect().center()));
}

int LineItemEditor::dropSlot(QPoint globalPos) const
{
    // Marker and drop both take their gap from here, so the line lands where the marker stood. The
    // card list is rebuilt with base pointers because the two list types do not convert.
    return dropGap(m_rowsBox, QList<QWidget *>(m_cards.cbegin(), m_cards.cend()), globalPos);
}

void LineItemEditor::dragTo(QPoint globalPos)
{
    // Moves can still arrive after setLines() has removed the dragged card and ended the drag.
    if (!m_dragged)
        return;
    showDropMarker(m_dropMarker, m_rowsBox, QList<QWidget *>(m_cards.cbegin(), m_cards.cend()),
                   dropSlot(globalPos), m_rowsLayout->spacing());
}

void LineItemEditor::drop(QPoint globalPos)
{
    if (!m_dragged)
        return;
    // Index and gap are read before endDrag() clears the dragged card, and the drag ends before
    // dropLine() because the host may answer with setLines() right away. An index of -1 is turned
    // away there.
    const int from = indexOf(m_dragged);
    const int slot = dropSlot(globalPos);
    endDrag();
    dropLine(from, slot);
}

// Also callable with no drag in progress; it then only hides the marker. Clearing the pointer here
// keeps it from outliving a card that setLines() removes.
void LineItemEditor::endDrag()
{
    if (m_dragged) {
        m_dragged->setProperty("dragging", false);
        repolish(m_dragged);
    }
    m_dragged = nullptr;
    m_dropMarker->hide();
}
