/*
 * Lets the user pick an offer's client and site and edit its title, date and texts, writing each
 * change to the shared cubit through setHeader(). The way back is rebuild(), which reads the cubit
 * and refreshes rows, marker and lock state; the code here calls it once, as construction ends, so
 * the owner runs it after later changes. Client and site come from a pick sheet that searches a
 * snapshot of the catalogue and reports an id or the wish for a new record. Text fields are
 * replaced when another offer or load generation arrives, so a rebuild during typing leaves them
 * alone.
 */
#include "features/offer_builder/presentation/widgets/offer_header_panel.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/search_field.h"
#include "core/widgets/tap_frame.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/shared/routes/paths.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The colour is read from the scheme at the call and baked into the pixmap, so a label made here
// keeps it until it is given a new pixmap.
QLabel *iconLabel(const QString &ligature, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(ligature, AppTheme::scheme().onSurfaceVariant, 24));
    return label;
}

// A text field that grows with its text from `lines` to `lines + 2` visible lines.
class GrowingTextEdit : public QPlainTextEdit
{
public:
    GrowingTextEdit(int lines, QWidget *parent) : QPlainTextEdit(parent), m_lines(lines)
    {
        // Without this, Tab would type a tab character and the keyboard could not move on to the
        // next field.
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
        fit();
    }

protected:
    // the theme's font and padding arrive after construction: measure again then
    void changeEvent(QEvent *event) override
    {
        // The base class goes first so that fit() measures with the new font and style.
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fit();
    }

private:
    // Adds up the wrapped lines of all paragraphs and fixes the widget's height to that many text
    // lines. It runs on each text change, so the field grows and shrinks while the user types.
    void fit()
    {
        int shown = 0;
        // A block is one paragraph and its layout knows how many lines it wraps to. One that has
        // not been laid out yet reports none, so each block counts as at least one line.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            shown += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        // With m_lines = 3, an empty text counts 1 and still shows 3 lines, 4 lines show as 4, and
        // 9 lines show as 5 with the rest reached by scrolling.
        shown = std::clamp(shown, m_lines, m_lines + 2);
        const int lineHeight = fontMetrics().lineSpacing();
        const auto margins = contentsMargins();
        // The document margin lies above and below the text inside the viewport, apart from the
        // widget's own margins, so it is added twice.
        setFixedHeight(shown * lineHeight + margins.top() + margins.bottom() +
                       2 * int(document()->documentMargin()) + 4);
    }

    int m_lines;
};

// One editable header text: which member of OfferHeaderValues it edits, its caption and its least
// number of visible lines. The member pointer lets one loop in buildFields() read and write all of
// them.
struct HeaderField {
    OfferHeaderField value;
    QString label;
    int lines;
};

// Made at its first use, not as the program loads (which also takes it apart as it ends): the
// program starts on another page.
const auto &headerFields()
{
    static const HeaderField fields[] = {
        {&OfferHeaderValues::title, u"Titel"_s, 1},
        {&OfferHeaderValues::voucherDate, u"Angebotsdatum (JJJJ-MM-TT)"_s, 1},
        {&OfferHeaderValues::introduction, u"Einleitung"_s, 3},
        {&OfferHeaderValues::remark, u"Schlusstext / Bedingungen"_s, 4},
        {&OfferHeaderValues::notes, u"Interne Notizen"_s, 2},
    };
    // Returned by reference, the array keeps its size in the type, so the caller can loop over it
    // with a range-for.
    return fields;
}

// The company name when there is one, else the name.
QString clientTitle(const ClientModel &client)
{
    return client.companyName.isEmpty() ? client.name : client.companyName;
}

// The entry of `list` whose id is `id`; none for an empty id or one that is not there.
template <class Model> const Model *entryOf(const QList<Model> &list, const QString &id)
{
    // Without this test, a header with nothing chosen would match an entry whose own id is empty.
    // The pointer returned further down leads into the caller's list, so it holds just as long as
    // that list is unchanged.
    if (id.isEmpty())
        return nullptr;
    for (const auto &entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// After "Neu anlegen": a failed reload keeps the lists there were, without a word.
QCoro::Task<> reloadQuietly(std::shared_ptr<OfferBuilderCubit> cubit)
{
    // The coroutine owns its copy of the shared pointer, which keeps the cubit alive across the
    // wait even if the panel has been destroyed meanwhile.
    try {
        co_await cubit->reloadCatalogue();
    } catch (...) {
    }
}

} // namespace

// Builds one list item and one search text per choice, in the order given. The same index
// therefore addresses m_choices, m_haystacks and the list rows, and filtering hides items instead
// of removing them to keep it so.
RecordPickSheet::RecordPickSheet(QWidget *parent, const QString &label, QList<RecordChoice> choices)
    : QDialog(parent), m_choices(std::move(choices))
{
    setWindowTitle(label);
    setAccessibleName(label);
    setWindowModality(Qt::WindowModal);
    // Closing the sheet schedules its deletion, so holders need a guarded pointer, as the panel's
    // m_sheet is.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    m_search = new SearchField(label, this);
    column->addWidget(m_search);
    m_create = new QPushButton(Icons::icon(u"add"_s, AppTheme::scheme().primary, 18), u"Neu anlegen"_s, this);
    m_create->setProperty("variant", u"text"_s);
    m_create->setAccessibleName(m_create->text());
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(m_create);
    createRow->addStretch();
    column->addLayout(createRow);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(label);
    column->addWidget(m_list, 1);

    for (const auto &choice : std::as_const(m_choices)) {
        const QString &t = choice.title;
        const QString &s = choice.subtitle;
        // Lowercased once here so that each search compares plain text: "Neubau" with "Hafen 3"
        // becomes "neubau hafen 3". The blank keeps a search word from matching across the end of
        // the title and the start of the subtitle.
        m_haystacks.append((t + u' ' + s).toLower());
        auto *item = new QListWidgetItem(s.trimmed().isEmpty() ? t : t + u'\n' + s);
        // The visible text joins both parts with a line break; these roles give screen readers the
        // title as the name and the subtitle as its description.
        item->setData(Qt::AccessibleTextRole, t);
        item->setData(Qt::AccessibleDescriptionRole, s);
        m_list->addItem(item);
    }
    // An empty search fills m_shown with every row. pick() refuses rows that are not in m_shown,
    // so without this first run nothing could be chosen until the user typed.
    filter(QString());

    connect(m_search, &QLineEdit::textChanged, this, &RecordPickSheet::filter);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    // The sheet closes before the signal goes out, so it is off the screen when the receiver opens
    // another page. Deletion on close is deferred to the event loop, so emitting afterwards is
    // still valid.
    connect(m_create, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT createWanted();
    });
}

// Returns the indices of the texts that contain every word of the search, in any order and also
// inside longer words: "nord  bau" finds "neubau nordhafen". The texts must already be lowercase,
// since just the search is lowered here. A blank search has no words, and the test over no words
// is true, so it returns every index.
QList<int> RecordPickSheet::matching(const QString &search, const QStringList &haystacks)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = search.toLower().trimmed().split(blanks, Qt::SkipEmptyParts);
    QList<int> found;
    for (int i = 0; i < haystacks.size(); ++i) {
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString &word) { return haystacks[i].contains(word); });
        if (all)
            found.append(i);
    }
    return found;
}

void RecordPickSheet::filter(const QString &search)
{
    m_shown = matching(search, m_haystacks);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setHidden(!m_shown.contains(i));
}

QStringList RecordPickSheet::shownTitles() const
{
    QStringList titles;
    for (const int i : m_shown)
        titles.append(m_choices[i].title);
    return titles;
}

// The row counts hidden records too. With rows 0 and 2 showing, pick(2) takes the third choice
// while pick(1) does nothing.
void RecordPickSheet::pick(int row)
{
    if (row < 0 || row >= m_choices.size() || !m_shown.contains(row))
        return;
    const QString id = m_choices[row].id;
    close();
    Q_EMIT picked(id);
}

void RecordPickSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = host->geometry();
        // Four fifths of the window's height, set against its lower edge: a window 1000 high at y
        // = 100 gives a sheet 800 high whose top is at 300.
        const int height = area.height() * 8 / 10;
        setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
    }
    m_search->setFocus();
}

OfferHeaderPanel::OfferHeaderPanel(std::shared_ptr<OfferBuilderCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *cardColumn = new QVBoxLayout(card);

    m_clientRow = new TapFrame([this] { chooseClient(); }, card);
    auto *clientLine = new QHBoxLayout(m_clientRow);
    clientLine->addWidget(iconLabel(u"person"_s, m_clientRow));
    m_clientText = new QLabel(m_clientRow);
    m_clientText->setProperty("textStyle", u"bodyLarge"_s);
    m_clientText->setWordWrap(true);
    clientLine->addWidget(m_clientText, 1);
    m_clientArrow = iconLabel(u"chevron_right"_s, m_clientRow);
    clientLine->addWidget(m_clientArrow);
    cardColumn->addWidget(m_clientRow);

    m_siteRow = new TapFrame([this] { chooseSite(); }, card);
    auto *siteLine = new QHBoxLayout(m_siteRow);
    siteLine->addWidget(iconLabel(u"place"_s, m_siteRow));
    m_siteText = new QLabel(m_siteRow);
    m_siteText->setProperty("textStyle", u"bodyLarge"_s);
    m_siteText->setWordWrap(true);
    siteLine->addWidget(m_siteText, 1);
    m_removeSite = makeIconButton(u"close"_s, u"Baustelle entfernen"_s, m_siteRow);
    // An empty id is how the header says that there is no site; rebuild() tests for just that.
    connect(m_removeSite, &QToolButton::clicked, this,
            [this] { m_cubit->setHeader(&OfferHeaderValues::constructionSite, QString()); });
    siteLine->addWidget(m_removeSite);
    cardColumn->addWidget(m_siteRow);
    column->addWidget(card);

    m_review = new QLabel(u"Zur Prüfung im Büro"_s, this);
    m_review->setProperty("bold", true);
    column->addWidget(m_review);

    auto *details = new QFrame(this);
    details->setProperty("card", true);
    auto *detailsColumn = new QVBoxLayout(details);
    auto *detailsHead = new QHBoxLayout;
    auto *headTexts = new QVBoxLayout;
    m_detailsTitle = new QLabel(details);
    m_detailsTitle->setProperty("textStyle", u"titleMedium"_s);
    m_detailsTitle->setWordWrap(true);
    headTexts->addWidget(m_detailsTitle);
    auto *detailsSubtitle = new QLabel(u"Titel, Datum, Einleitung und Schlusstext"_s, details);
    detailsSubtitle->setProperty("muted", true);
    headTexts->addWidget(detailsSubtitle);
    detailsHead->addLayout(headTexts, 1);
    m_detailsToggle = makeIconButton(u"expand_more"_s, u"Angebotsdetails"_s, details);
    m_detailsToggle->setCheckable(true);
    detailsHead->addWidget(m_detailsToggle);
    detailsColumn->addLayout(detailsHead);
    m_details = new QWidget(details);
    m_detailsColumn = new QVBoxLayout(m_details);
    m_detailsColumn->setContentsMargins(0, 0, 0, 0);
    // The toggle starts unchecked and sends no signal for its first state, so the group has to be
    // hidden by hand to agree with it.
    m_details->hide();
    detailsColumn->addWidget(m_details);
    // The button's checked state is the one record of whether the group is open. A click and the
    // setChecked(false) in rebuild() both arrive here, so visibility and arrow stay in step.
    connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_details->setVisible(open);
        m_detailsToggle->setIcon(
            Icons::icon(open ? u"expand_less"_s : u"expand_more"_s, AppTheme::scheme().onSurfaceVariant, 24));
    });
    column->addWidget(details);

    // Comes last because it touches the widgets made above. m_fieldsIdentity is still empty and an
    // identity contains at least a colon, so this first run also builds the text fields.
    rebuild();
}

bool OfferHeaderPanel::detailsOpen() const
{
    return m_detailsToggle->isChecked();
}

// Finds the editor of one header value, or null for a value that has none. The pointer is good
// until buildFields() next replaces the fields.
QPlainTextEdit *OfferHeaderPanel::field(OfferHeaderField value) const
{
    for (const auto &[shown, edit] : m_fields)
        if (shown == value)
            return edit;
    return nullptr;
}

void OfferHeaderPanel::rebuild()
{
    const bool locked = m_cubit->locked();
    const auto &header = m_cubit->header();
    const auto &catalogue = m_cubit->catalogue();

    // An id that the catalogue does not hold looks the same here as no client: the row shows the
    // prompt to choose one.
    const ClientModel *chosenClient = entryOf(catalogue.clients, header.text(&OfferHeaderValues::client));
    const QString client = chosenClient ? clientTitle(*chosenClient) : QString();
    m_clientText->setText(client.isEmpty() ? u"Kunde auswählen"_s : client);
    m_clientArrow->setVisible(!locked);
    m_clientRow->setEnabled(!locked);
    m_clientRow->setAccessibleName(m_clientText->text());

    const QString siteId = header.text(&OfferHeaderValues::constructionSite);
    const ConstructionSiteModel *chosenSite = entryOf(catalogue.sites, siteId);
    const QString site = chosenSite ? chosenSite->nickname : QString();
    m_siteText->setText(site.isEmpty() ? u"Baustelle hinzufügen (optional)"_s : site);
    m_siteRow->setEnabled(!locked);
    m_siteRow->setAccessibleName(m_siteText->text());
    // Tests the id and not the name, so a site missing from the catalogue can still be taken off
    // the offer although its row shows the prompt.
    m_removeSite->setVisible(!locked && !siteId.isEmpty());

    m_review->setVisible(header.reviewState == offer_review::review);

    m_detailsTitle->setText(header.title.value_or(u"Angebot"_s));

    // another offer (a copy) starts with the group closed again
    const QString detailsIdentity = m_cubit->id() + u":details"_s;
    if (detailsIdentity != m_detailsIdentity) {
        m_detailsIdentity = detailsIdentity;
        m_detailsToggle->setChecked(false);
    }
    // This key also carries the load generation, unlike the one above. Reloading the same offer,
    // say from "a:1" to "a:2", brings fresh fields but leaves the details group open.
    const QString fieldsIdentity = m_cubit->id() + u':' + QString::number(m_cubit->loadGeneration());
    if (fieldsIdentity != m_fieldsIdentity) {
        m_fieldsIdentity = fieldsIdentity;
        buildFields();
    }
    // Stands outside the identity test because the lock can change while the fields stay the same.
    for (const auto &[value, edit] : std::as_const(m_fields))
        edit->setEnabled(!locked);
}

void OfferHeaderPanel::buildFields()
{
    m_fields.clear(); // the fields go with the items below
    // takeAt() hands over the layout item but not its widget, so both are deleted. The old fields
    // go at once, so this method must not be run from inside a signal of one of them.
    while (auto *item = m_detailsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &entry : headerFields()) {
        auto *label = new QLabel(entry.label, m_details);
        label->setProperty("textStyle", u"labelMedium"_s);
        m_detailsColumn->addWidget(label);
        auto *field = new GrowingTextEdit(entry.lines, m_details);
        field->setAccessibleName(entry.label);
        // The text is set before textChanged is connected below; the other way round, filling the
        // field would write its own value back to the cubit as an edit.
        field->setPlainText(m_cubit->header().text(entry.value));
        label->setBuddy(field);
        const OfferHeaderField value = entry.value;
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, field, value] { m_cubit->setHeader(value, field->toPlainText()); });
        m_detailsColumn->addWidget(field);
        m_fields.append({entry.value, field});
    }
}

void OfferHeaderPanel::openPicker(const QString &label, QList<RecordChoice> choices,
                                  std::function<void(const QString &)> onPick, QString createRoute)
{
    // Disabled rows already stop a tap, but chooseClient() and chooseSite() are public and can be
    // called past them.
    if (m_cubit->locked())
        return;
    auto *sheet = new RecordPickSheet(window(), label, std::move(choices));
    // m_sheet is a QPointer and turns null when the closed sheet is deleted, so openSheet() does
    // not return a dangling pointer.
    m_sheet = sheet;
    connect(sheet, &RecordPickSheet::picked, this, std::move(onPick));
    connect(sheet, &RecordPickSheet::createWanted, this, [this, createRoute] {
        // the record made there is offered by the next search, not picked
        auto cubit = m_cubit;
        // The callback holds the cubit and not the panel, which may be gone by the time the other
        // page returns. Its result is ignored; just the catalogue is loaded again.
        m_router.push(createRoute, {}, [cubit](std::any) { launch(reloadQuietly(cubit)); });
    });
    // open() returns at once, so the choice arrives later through the connections made above.
    sheet->open();
}

void OfferHeaderPanel::chooseClient()
{
    QList<RecordChoice> choices;
    // Postal code and city go into the subtitle and so become searchable along with the name.
    for (const auto &client : m_cubit->catalogue().clients)
        choices.append({client.id, clientTitle(client), joinAddress({}, client.postalCode, {}, client.city)});
    openPicker(
        u"Kunde wählen"_s, choices,
        [this](const QString &id) {
            // The sites on offer depend on the client, so the old site is dropped first. In this
            // order the new client is not stored next to a site picked for the former one, and
            // picking the same client again clears the site as well.
            m_cubit->setHeader(&OfferHeaderValues::constructionSite, QString());
            m_cubit->setHeader(&OfferHeaderValues::client, id);
        },
        paths::clients.create());
}

// Offers the sites of the chosen client and those tied to no client. While no client is chosen,
// the latter are all that remain.
void OfferHeaderPanel::chooseSite()
{
    const QString client = m_cubit->header().text(&OfferHeaderValues::client);
    QList<RecordChoice> choices;
    for (const auto &site : m_cubit->catalogue().sites)
        if (site.clientId.isEmpty() || site.clientId == client) {
            QStringList place{site.street.trimmed(), site.city.trimmed()};
            // Drops missing parts so that no separator is left hanging: a street and a city join
            // with " · ", a city alone stands by itself.
            place.removeAll(QString());
            choices.append({site.id, site.nickname, place.join(u" · "_s)});
        }
    openPicker(
        u"Baustelle wählen"_s, choices,
        [this](const QString &id) { m_cubit->setHeader(&OfferHeaderValues::constructionSite, id); },
        paths::constructionSites.create());
}
