/*
 * Turns the cubit's catalogue into a filtered list of tiles and passes a chosen tile's item back
 * to the cubit. The free functions pick a tab's source list, its categories and the entries that
 * pass the filter; the panel holds that filter and draws from their results. A change in the cubit
 * runs rebuild, which renews drop-down, review button, list and footer, while typing or the
 * favourites switch goes straight to refreshList. Replaced widgets are deleted later, because a
 * signal from one of them may have started the replacement.
 */
#include "features/offer_builder/presentation/widgets/offer_catalogue.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/tap_frame.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_catalogue_review.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// Made at its first use, not as the program loads (which also takes it apart as it ends): the
// program starts on another page.
const QStringList &tabNames()
{
    // The order must match the segments added in the panel's constructor, since chooseTab maps by
    // index: 1 is "Vorlagen" there and "templates" here.
    static const QStringList names{u"blocks"_s, u"templates"_s, u"articles"_s};
    return names;
}

// Plain text over at most `lines` lines, the last one ending in "…" when the text goes on.
class ClampedText : public QWidget
{
public:
    ClampedText(const QString &text, int lines, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_lines(lines)
    {
        // The text is painted rather than held by a label, so this name is what a screen reader
        // gets.
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {200, fontMetrics().lineSpacing() * usedLines(width())}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().lineSpacing()}; }
    bool hasHeightForWidth() const override { return true; }
    // Lets the layout give a short title one line's height and a longer one at most `m_lines`
    // lines.
    int heightForWidth(int width) const override { return fontMetrics().lineSpacing() * usedLines(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics = fontMetrics();
        // The layout only finds the line breaks; the painter draws each piece itself so that the
        // last line can be elided.
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        int y = 0;
        for (int line = 0; line < m_lines; ++line) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(width());
            const int start = textLine.textStart();
            const bool last = line == m_lines - 1;
            // On the last allowed line, everything from its start to the end of the text is elided
            // together. With two lines, 50 characters and a second line starting at 20 with length
            // 18, 38 is less than 50, so characters 20 to 49 go into elidedText. simplified()
            // turns line breaks in that rest into spaces.
            if (last && start + textLine.textLength() < m_text.size()) {
                const QString rest = m_text.mid(start).simplified();
                painter.drawText(QPoint(0, y + metrics.ascent()),
                                 metrics.elidedText(rest, Qt::ElideRight, width()));
            } else {
                painter.drawText(QPoint(0, y + metrics.ascent()), m_text.mid(start, textLine.textLength()));
            }
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    // Breaks the text with the same font and line width as paintEvent, so the height asked for
    // matches what is painted. It stops at `m_lines`, however long the text is.
    int usedLines(int width) const
    {
        // Without a usable width nothing can be broken, so one line is assumed.
        if (width <= 0)
            return 1;
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        int count = 0;
        while (count < m_lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        return std::max(count, 1);
    }

    QString m_text;
    int m_lines;
};

// The overloads of titleOf, subtitleOf and descriptionOf are picked by std::visit in
// offerCatalogueEntries. A further type in the variant needs one of each, or that call no longer
// compiles.
QString titleOf(const OfferBlockModel &block)
{
    return block.text;
}
QString titleOf(const OfferTemplateModel &offerTemplate)
{
    return offerTemplate.name;
}
QString titleOf(const CatalogueArticle &article)
{
    return article.article.name;
}

QString subtitleOf(const OfferBlockModel &block)
{
    if (block.kind == offer_block_kind::text)
        return u"Text ohne Preis"_s;
    return formatCurrencyDe(block.price) + u" / "_s + block.unit;
}
QString subtitleOf(const OfferTemplateModel &offerTemplate)
{
    return offerTemplate.wholeOffer ? u"Angebotsvorlage"_s : u"Abschnittsvorlage"_s;
}
QString subtitleOf(const CatalogueArticle &article)
{
    return formatCurrencyDe(article.article.unitPriceNet) + u" / "_s + article.article.unitName;
}

// All the variant's types have a `category` of their own, so one generic lambda is enough here and
// no overloads are needed.
QString categoryOf(const OfferCatalogueItem &item)
{
    return std::visit([](const auto &entry) { return entry.category; }, item);
}

QString descriptionOf(const OfferBlockModel &block)
{
    return block.description;
}
QString descriptionOf(const OfferTemplateModel &offerTemplate)
{
    return offerTemplate.description;
}
QString descriptionOf(const CatalogueArticle &article)
{
    return article.article.description.value_or(QString());
}

template <class Item> QList<OfferCatalogueItem> itemsOf(const QList<Item> &list)
{
    return QList<OfferCatalogueItem>(list.begin(), list.end());
}

QIcon starIcon(bool filled)
{
    const auto &scheme = AppTheme::scheme();
    return filled ? Icons::icon(u"star"_s, scheme.primary, 24, IconStyle::Filled)
                  : Icons::icon(u"star_outline"_s, scheme.onSurfaceVariant, 24, IconStyle::Outlined);
}

} // namespace

// Templates and articles pass through whole, while blocks must be both active and reviewed. A tab
// name that is neither "templates" nor "articles" ends up with the blocks.
QList<OfferCatalogueItem> offerCatalogueSource(const OfferBuilderCubit &cubit, const QString &tab)
{
    const OfferCatalogue &catalogue = cubit.catalogue();
    if (tab == u"templates"_s)
        return itemsOf(catalogue.templates);
    if (tab == u"articles"_s)
        return itemsOf(catalogue.articles);
    QList<OfferCatalogueItem> released;
    for (const auto &block : catalogue.blocks)
        if (block.active && block.reviewed)
            released.append(block);
    return released;
}

QStringList offerCatalogueCategories(const OfferBuilderCubit &cubit, const QString &tab)
{
    QStringList categories;
    for (const auto &item : offerCatalogueSource(cubit, tab)) {
        const QString category = categoryOf(item);
        if (!category.isEmpty() && !categories.contains(category))
            categories.append(category);
    }
    // Sorted by character code, not by German collation, so "Ä" comes after "Z". The fixed order
    // also lets refreshCategories compare two lists directly, whatever order the items came in.
    std::sort(categories.begin(), categories.end());
    return categories;
}

QList<OfferCatalogueEntry> offerCatalogueEntries(const OfferBuilderCubit &cubit,
                                                 const OfferCatalogueFilter &filter)
{
    // Collected once, so each entry needs only a set lookup instead of a walk through the
    // favourites.
    QSet<QString> favourites;
    for (const auto &favourite : cubit.catalogue().favourites)
        favourites.insert(favourite.source);
    static const QRegularExpression blanks(u"\\s+"_s);
    // The search "  Dach  Rinne " becomes "dach" and "rinne". An empty search gives no words, and
    // all_of over no words is true, so nothing is filtered out.
    const QStringList words = filter.search.toLower().trimmed().split(blanks, Qt::SkipEmptyParts);
    QList<OfferCatalogueEntry> shown;
    for (const auto &item : offerCatalogueSource(cubit, filter.tab)) {
        const QString category = categoryOf(item);
        if (!filter.category.isEmpty() && category != filter.category)
            continue;
        // `favourite` starts as false and is set below, because the lookup needs the key that the
        // finished entry carries.
        OfferCatalogueEntry entry = std::visit(
            [&item](const auto &e) {
                return OfferCatalogueEntry{item, catalogueSource(e), titleOf(e), subtitleOf(e), false};
            },
            item);
        entry.favourite = favourites.contains(entry.favouriteKey);
        if (filter.favouritesOnly && !entry.favourite)
            continue;
        const QString description = std::visit([](const auto &e) { return descriptionOf(e); }, item);
        // The spaces keep a word from matching across the end of one part and the start of the
        // next. Each search word may occur in any part and in any order: "dach rinne" finds the
        // title "Rinne" in the category "Dach".
        const QString haystack = (entry.title + u' ' + description + u' ' + category).toLower();
        if (!std::all_of(words.begin(), words.end(),
                         [&](const QString &word) { return haystack.contains(word); }))
            continue;
        shown.append(std::move(entry));
    }
    return shown;
}

// The count sets the wording of the review button and decides which hint an empty blocks tab
// shows.
int offerUnreviewedBlocks(const OfferBuilderCubit &cubit)
{
    const auto &blocks = cubit.catalogue().blocks;
    return int(std::count_if(blocks.begin(), blocks.end(),
                             [](const OfferBlockModel &block) { return !block.reviewed; }));
}

OfferCataloguePanel::OfferCataloguePanel(std::shared_ptr<OfferBuilderCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->setSpacing(8);

    m_search = new SearchField(u"Leistung suchen …"_s, this);
    // Skips rebuild, since neither the categories nor the footer depend on the search text.
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_filter.search = query;
        refreshList();
    });
    layout->addWidget(m_search);

    m_tabs = new SegmentedButton(this);
    for (const QString &label : {u"Bausteine"_s, u"Vorlagen"_s, u"Artikel"_s})
        m_tabs->addSegment(QString(), label);
    connect(m_tabs, &SegmentedButton::selectedChanged, this, &OfferCataloguePanel::chooseTab);
    layout->addWidget(m_tabs);

    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    // A fixed place in the row for the category drop-down, which refreshCategories swaps for a new
    // one.
    m_categoryHost = new QVBoxLayout;
    m_categoryHost->setContentsMargins(0, 0, 0, 0);
    filterRow->addLayout(m_categoryHost, 1);
    m_favouritesOnly = makeIconButton(u"star_outline"_s, u"Nur Favoriten"_s, this);
    m_favouritesOnly->setCheckable(true);
    connect(m_favouritesOnly, &QToolButton::toggled, this, [this](bool on) {
        m_filter.favouritesOnly = on;
        m_favouritesOnly->setIcon(starIcon(on));
        refreshList();
    });
    filterRow->addWidget(m_favouritesOnly, 0, Qt::AlignBottom);
    layout->addLayout(filterRow);

    m_review = new QPushButton(this);
    m_review->setProperty("variant", "text");
    m_review->setIcon(Icons::icon(u"checklist"_s, AppTheme::scheme().primary, 18));
    connect(m_review, &QPushButton::clicked, this, [this] {
        // The callback also runs when this panel goes away while the review page is open; the
        // guarded pointer makes it do nothing then.
        QPointer<OfferCataloguePanel> panel(this);
        openCatalogueReview(this, m_cubit, [panel] {
            if (panel)
                panel->rebuild();
        });
    });
    layout->addWidget(m_review, 0, Qt::AlignLeft);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);

    // Takes the same stretch as the scroll area, because refreshList shows exactly one of the two.
    m_empty = new QLabel(this);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("muted", true);
    m_empty->setTextFormat(Qt::PlainText);
    layout->addWidget(m_empty, 1);

    m_foot = new QLabel(this);
    m_foot->setProperty("muted", true);
    layout->addWidget(m_foot);

    // Tied to `this`, so the connection ends with the panel even if the shared cubit lives on.
    connect(m_cubit.get(), &CubitBase::changed, this, &OfferCataloguePanel::rebuild);
    refreshCategories();
    rebuild();
}

void OfferCataloguePanel::chooseTab(int index)
{
    // An index outside the three tabs, such as -1, falls back to the blocks.
    m_filter.tab = tabNames().value(index, u"blocks"_s);
    // Categories belong to a tab: one kept from the previous tab could match nothing in the new
    // one and leave the list empty. The search text and the favourites switch stay as they are.
    m_filter.category.clear();
    refreshCategories();
    rebuild();
}

void OfferCataloguePanel::refreshCategories()
{
    // made anew for each tab and choice, so its items always belong to what is shown
    const QStringList choices = offerCatalogueCategories(*m_cubit, m_filter.tab);
    // The drop-down is kept only if its choices are the same and it shows the filter's category.
    // The value check matters when chooseTab has cleared the filter: both tabs may offer the same
    // categories while the old selection is still displayed.
    if (m_category && choices == m_categoryChoices && m_category->value().toString() == m_filter.category)
        return;
    m_categoryChoices = choices;
    if (m_category) {
        // deleteLater acts only once control is back in the event loop, so without hiding, the old
        // and the new drop-down would stand side by side until then.
        m_category->hide();
        m_category->deleteLater();
    }
    // The empty value stands for no restriction, as offerCatalogueEntries lets everything through
    // when the category is empty.
    QList<DropdownItem> items{{QString(), u"Alle Kategorien"_s}};
    for (const QString &category : choices)
        items.append({category, category});
    m_category = new DropdownFormField(u"category"_s, items, {.label = u"Kategorie"_s}, this);
    // Set before the signal is connected, so that restoring the selection does not run the handler
    // below.
    m_category->setValue(m_filter.category);
    // Sizes the box by the minimum length below instead of its longest item, so a long category
    // name cannot widen the panel.
    m_category->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_category->comboBox()->setMinimumContentsLength(8);
    connect(m_category, &FormField::valueChanged, this, [this](const QVariant &value) {
        // Stored at once, so a list refresh that runs before the queued call already uses the new
        // category.
        m_filter.category = value.toString();
        // after this signal is done: the drop-down that sent it is replaced
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshCategories();
                refreshList();
            },
            Qt::QueuedConnection);
    });
    m_categoryHost->addWidget(m_category);
}

// Runs on each change of the cubit and when the review page closes, so it has to be cheap to
// repeat: the drop-down and the tiles are replaced only if their content differs.
void OfferCataloguePanel::rebuild()
{
    refreshCategories();
    const int unreviewed = offerUnreviewedBlocks(*m_cubit);
    const bool blocks = m_filter.tab == u"blocks"_s;
    m_review->setVisible(blocks);
    // The button stays on the blocks tab even with nothing to review, as it is also the way to
    // edit the catalogue. With 3 unreviewed blocks it reads "3 Bausteine prüfen".
    m_review->setText(unreviewed == 0 ? u"Katalog bearbeiten"_s
                                      : QString::number(unreviewed) + u" Bausteine prüfen"_s);
    m_review->setAccessibleName(m_review->text());
    refreshList();

    const auto &rows = m_cubit->document().rows;
    // Rows that are not positions are left out: five rows of which three are positions give "3
    // Positionen".
    const auto positions =
        std::count_if(rows.begin(), rows.end(), [](const OfferEntry &row) { return row.isPosition(); });
    m_foot->setText(QString::number(positions) + u" Positionen · "_s +
                    formatCurrencyDe(m_cubit->document().net()) + u" netto"_s);
}

void OfferCataloguePanel::refreshList()
{
    m_shown = offerCatalogueEntries(*m_cubit, m_filter);
    const bool locked = m_cubit->locked();
    // Four strings per entry, in list order, cover what a tile displays, so a new price, star or
    // order changes the signature.
    QStringList signature;
    for (const auto &entry : std::as_const(m_shown))
        signature << entry.favouriteKey << entry.title << entry.subtitle
                  << (entry.favourite ? u"*"_s : u"-"_s);
    // Hint and visibility are settled before the early return below, because the hint can change
    // while the list stays empty, for instance when the last unreviewed block is dealt with.
    const bool none = m_shown.isEmpty();
    if (none) {
        const bool waiting = m_filter.tab == u"blocks"_s && offerUnreviewedBlocks(*m_cubit) > 0;
        m_empty->setText(waiting ? u"Geprüfte Bausteine erscheinen hier. Im Katalog können Texte und Preise "
                                   u"freigegeben werden."_s
                                 : u"Keine passenden Einträge."_s);
    }
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    // an autosave changes nothing here: the tiles stay as they are
    if (m_listBody && signature == m_shownSignature && locked == m_shownLocked)
        return;
    m_shownSignature = signature;
    m_shownLocked = locked;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const auto &entry : std::as_const(m_shown))
        column->addWidget(makeTile(entry, locked));
    // The resizable body fills the viewport; the stretch takes up the spare height and keeps a few
    // tiles at the top.
    column->addStretch();
    // the old tiles go after this event: a tap on one of them may be what got here
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // The scroll area takes ownership of the body. The old one had to be taken out first, as
    // setWidget deletes a widget that is still set immediately.
    m_scroll->setWidget(body);
    m_listBody = body;
}

QWidget *OfferCataloguePanel::makeTile(const OfferCatalogueEntry &entry, bool locked)
{
    auto *tile = new TapFrame([this, entry] { choose(entry); });
    tile->setProperty("card", true);
    tile->setObjectName(u"catalogueTile"_s);
    tile->setAccessibleName(entry.title);
    tile->setAccessibleDescription(entry.subtitle);
    // Stays enabled while the offer is locked, because a disabled tile would disable its star too.
    // Adding is stopped by the disabled add button and by the check in choose.
    tile->setEnabled(true);
    tile->setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    tile->setProperty("locked", locked);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(4);

    auto *favourite = makeIconButton(u"star_outline"_s, u"Favorit"_s, tile);
    favourite->setIcon(starIcon(entry.favourite));
    favourite->setObjectName(u"favouriteButton"_s);
    // Copied for the handler, which runs long after `entry`, a reference into `m_shown`, may have
    // been replaced.
    const QString key = entry.favouriteKey;
    connect(favourite, &QToolButton::clicked, this, [this, key] { launch(toggleFavourite(key)); });
    row->addWidget(favourite, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ClampedText(entry.title, 2, tile);
    texts->addWidget(title);
    auto *subtitle = new QLabel(entry.subtitle, tile);
    subtitle->setProperty("muted", true);
    subtitle->setTextFormat(Qt::PlainText);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    auto *add = makeIconButton(u"add_circle"_s, u"Hinzufügen"_s, tile);
    add->setObjectName(u"addButton"_s);
    add->setIcon(Icons::icon(u"add_circle"_s, AppTheme::scheme().primary, 24));
    add->setEnabled(!locked);
    connect(add, &QToolButton::clicked, this, [this, entry] { choose(entry); });
    row->addWidget(add, 0, Qt::AlignVCenter);
    return tile;
}

QWidget *OfferCataloguePanel::tileOf(const QString &title) const
{
    // isHidden asks whether the scroll area itself was hidden, so tiles are found even before the
    // panel is on screen. If several tiles share a title, the first one found is returned.
    if (!m_listBody || m_scroll->isHidden())
        return nullptr;
    for (auto *tile : m_listBody->findChildren<TapFrame *>())
        if (tile->accessibleName() == title)
            return tile;
    return nullptr;
}

void OfferCataloguePanel::choose(const OfferCatalogueEntry &entry)
{
    // Needed here as well, since a locked tile still reacts to a tap.
    if (m_cubit->locked())
        return;
    if (const auto *block = std::get_if<OfferBlockModel>(&entry.item)) {
        m_cubit->addBlock(*block);
    } else if (const auto *article = std::get_if<CatalogueArticle>(&entry.item)) {
        m_cubit->addArticle(*article);
    } else {
        try {
            m_cubit->insertTemplate(std::get<OfferTemplateModel>(entry.item));
        } catch (const std::exception &) {
            // a template without a readable document adds nothing, and says nothing
        }
    }
}

// `key` comes by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<> OfferCataloguePanel::toggleFavourite(QString key)
{
    // The local copy keeps the cubit alive across the awaits, even if the panel is destroyed
    // meanwhile; `self` tells afterwards whether it was.
    const auto cubit = m_cubit;
    const QPointer<OfferCataloguePanel> self(this);
    std::exception_ptr failure;
    try {
        // A copy, so the list handed over does not depend on the catalogue staying unchanged
        // during the await.
        const auto favourites = cubit->catalogue().favourites;
        co_await cubit->repository().toggleFavourite(key, favourites);
        // The star is not switched by hand; its state follows from the favourites in the reloaded
        // catalogue.
        co_await cubit->reloadCatalogue();
    } catch (...) {
        // A failure of either step is kept here instead of leaving the coroutine, and is shown
        // only if the panel still exists.
        failure = std::current_exception();
    }
    if (failure && self)
        Notices::show(self, OfferBuilderCubit::message(failure));
}
