/*
 * Builds the detail page of one client: sections filled once from the client it was given, and a
 * construction-site section redrawn on each change of the detail cubit. Missing values become
 * empty strings, which lets addSection decide what to drop. Other pages open through the router,
 * and their callbacks check that this page still exists and is shown before acting. A saved edit
 * or a deletion closes the page with true as its result instead of refreshing it.
 */
#include "features/clients/presentation/pages/client_detail_page.h"

#include "core/map/map_settings.h"
#include "core/map/page_maps.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/divider.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/heading.h"
#include "core/widgets/info_row.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/progress_spinner.h"
#include "features/clients/presentation/cubits/client_detail_cubit.h"
#include "features/clients/presentation/cubits/client_list_cubit.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/routes/paths.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// One line of a section before it becomes a widget. An empty value makes addSection leave the row
// out, while rowWidget shows it regardless.
struct Row {
    QString icon;
    QString label;
    QString value;
};

QString present(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// displayName is chosen by the type of E, so one helper serves every optional choice on the page;
// an unset one gives the empty string.
template <class E> QString labelOf(const std::optional<E> &value)
{
    return value ? displayName(*value) : QString();
}

// Tests presence, not the number: 0 gives "0 Tage" and keeps its row, while an unset term gives an
// empty string and loses it.
QString days(const std::optional<int> &value)
{
    return value ? u"%1 Tage"_s.arg(*value) : QString();
}

QLabel *muted(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

InfoRow *rowWidget(const Row &row)
{
    return new InfoRow(row.icon, row.label, row.value);
}

QLabel *boldHeading(const QString &text)
{
    return heading(text, HeadingWeight::Bold);
}

// A section: its heading, the rows whose value is not empty, or the muted text without rows.
void addSection(QVBoxLayout *column, const QString &title, const QList<Row> &rows,
                const QString &emptyText = {})
{
    column->addWidget(new Divider);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    layout->addWidget(boldHeading(title));
    // Counts the rows that were added, not those passed in: three rows with empty values still
    // lead to the empty text.
    int shown = 0;
    for (const Row &row : rows)
        if (!row.value.isEmpty()) {
            layout->addWidget(rowWidget(row));
            ++shown;
        }
    if (shown == 0 && !emptyText.isEmpty()) {
        auto *text = muted(emptyText);
        text->setProperty("sectionEmpty", true);
        layout->addWidget(text);
    }
    column->addWidget(box);
}

// The status colour runs through the card: it fills the avatar, colours the chevron and goes into
// the status chip beside a copy at 20 % opacity. A delivery address differs by its icon and by a
// second chip naming the type.
CardListModel::Row siteRow(const ConstructionSiteModel &site)
{
    const auto &scheme = AppTheme::scheme();
    const QColor status = siteStatusColor(site.status);
    QColor statusTint = status;
    statusTint.setAlphaF(0.2);
    const bool delivery = site.siteType == SiteType::lieferadresse;
    CardSpec card;
    card.avatarIcon = delivery ? u"local_shipping"_s : u"construction"_s;
    card.avatarTint = Qt::white;
    card.avatarFill = status;
    card.title = site.nickname;
    card.subtitles = {site.fullAddress()};
    card.chips = {CardChip{displayName(site.status), statusTint, status}};
    if (delivery)
        card.chips.append(
            CardChip{displayName(site.siteType), scheme.tertiaryContainer, scheme.onTertiaryContainer});
    card.trailingIcon = u"chevron_right"_s;
    card.trailingColor = status;
    return {site.id, std::move(card)};
}

} // namespace

// buildSections creates the layout that renderSites writes to, so it must run before the signal is
// connected and before the first draw. No load starts here: the closing call draws whatever state
// the cubit already holds.
ClientDetailPage::ClientDetailPage(ClientModel client, std::shared_ptr<ClientDetailCubit> detailCubit,
                                   ListCubitSource listCubit, Router &router, QWidget *parent)
    : QWidget(parent), m_client(std::move(client)), m_detail(std::move(detailCubit)),
      m_listSource(std::move(listCubit)), m_router(router)
{
    setAccessibleName(m_client.displayName());
    QVBoxLayout *layout = pageColumn(this);
    const DetailBar bar = addDetailBar(
        layout, m_client.displayName(), m_router, nullptr, [this] { openEdit(); }, [this] { askDelete(); });
    m_bar = bar.bar;
    m_edit = bar.edit;
    m_delete = bar.remove;

    m_map = detailMap(MapSettings::fromBuild(), {m_client.latitude, m_client.longitude},
                      m_client.isCompany ? u"business"_s : u"person_pin"_s, AppTheme::scheme().primary,
                      m_client.id);
    QVBoxLayout *column = addScrollingDetail(layout, m_map, QMargins(0, 0, 0, 16), 0);
    buildSections(column);
    column->addStretch();

    connect(m_detail.get(), &CubitBase::changed, this, &ClientDetailPage::renderSites);
    renderSites();
}

// Runs once, as the client does not change while the page stands. Missing data is treated in three
// ways: geography and shipping vanish whole, the sections from contact to mandate keep their
// heading above a text, and the address always shows street and town.
void ClientDetailPage::buildSections(QVBoxLayout *column)
{
    const ClientModel &c = m_client;

    auto *kind = new QWidget;
    auto *kindLayout = new QVBoxLayout(kind);
    kindLayout->setContentsMargins(16, 16, 16, 12);
    auto *badge = new QLabel(c.isCompany ? u"Firmenkunde"_s : u"Privatkunde"_s);
    badge->setProperty("chip", true);
    badge->setProperty("kindBadge", true);
    badge->setAccessibleName(badge->text());
    kindLayout->addWidget(badge, 0, Qt::AlignLeft);
    // The same name field is the contact person of a company and the client's own name otherwise;
    // when empty it gives no row in either case.
    if (c.isCompany) {
        // The company name row stands even when empty: the record calls itself a company.
        Row company{u"business"_s, u"Firmenname"_s, c.companyName};
        auto *row = rowWidget(company);
        kindLayout->addWidget(row);
        if (!c.name.isEmpty())
            kindLayout->addWidget(rowWidget({u"person"_s, u"Ansprechpartner"_s, c.name}));
    } else if (!c.name.isEmpty()) {
        kindLayout->addWidget(rowWidget({u"person"_s, u"Name"_s, c.name}));
    }
    column->addWidget(kind);

    QString street = c.street;
    // The number is joined with one blank, so "Ringstraße" and "7" give "Ringstraße 7"; an unset
    // or empty number adds no trailing blank.
    if (c.houseNumber && !c.houseNumber->isEmpty())
        street += u' ' + *c.houseNumber;
    // Street and town are always shown, even when blank.
    column->addWidget(new Divider);
    {
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 12, 16, 12);
        boxLayout->setSpacing(4);
        boxLayout->addWidget(boldHeading(u"Adresse"_s));
        boxLayout->addWidget(rowWidget({u"location_on"_s, u"Straße"_s, street}));
        boxLayout->addWidget(
            rowWidget({u"location_city"_s, u"PLZ / Stadt"_s, joinAddress({}, c.postalCode, {}, c.city)}));
        if (!c.ortsteil.isEmpty())
            boxLayout->addWidget(rowWidget({u"location_city"_s, u"Ortsteil"_s, c.ortsteil}));
        column->addWidget(box);
    }

    if (c.country || c.bundesland || c.regierungsbezirk || c.kreis)
        addSection(column, u"Geografie"_s,
                   {{u"public"_s, u"Land"_s, present(c.country)},
                    {u"map"_s, u"Bundesland"_s, present(c.bundesland)},
                    {u"map"_s, u"Regierungsbezirk"_s, present(c.regierungsbezirk)},
                    {u"map"_s, u"Kreis"_s, present(c.kreis)}});

    addSection(column, u"Kontakt"_s,
               {{u"phone"_s, u"Telefon"_s, c.phone},
                {u"fax"_s, u"Fax"_s, present(c.fax)},
                {u"mail"_s, u"E-Mail-Adresse"_s, c.email},
                {u"public"_s, u"Webseite"_s, present(c.website)}},
               u"Keine Kontaktdaten hinterlegt"_s);

    if (c.versandart || c.priceGroup)
        addSection(column, u"Versandart & Preisgruppe"_s,
                   {{u"local_shipping"_s, u"Versandart"_s, labelOf(c.versandart)},
                    {u"sell"_s, u"Preisgruppe"_s, labelOf(c.priceGroup)}});

    addSection(column, u"Zahlungskonditionen"_s,
               {{u"credit_card"_s, u"Zahlungsart"_s, labelOf(c.paymentMethod)},
                {u"calendar_today"_s, u"Abrechnungszyklus"_s, labelOf(c.billingCycle)},
                {u"schedule"_s, u"Zahlungsziel"_s, days(c.paymentTermDays)}},
               u"Keine Zahlungskonditionen hinterlegt"_s);

    addSection(column, u"Vergütungskonditionen"_s,
               {{u"account_balance_wallet"_s, u"Vergütungsart"_s, labelOf(c.remunerationMethod)},
                {u"schedule"_s, u"Vergütungsziel"_s, days(c.remunerationTermDays)}},
               u"Keine Vergütungskonditionen hinterlegt"_s);

    // The list stays empty unless hasTaxInfo holds, and addSection then shows the text instead;
    // bank and mandate below follow the same pattern. The balance is tested for presence only, so
    // a balance of 0 still gets its row.
    QList<Row> tax;
    if (c.hasTaxInfo())
        tax = {{u"receipt"_s, u"USt-IdNr."_s, present(c.vatId)},
               {u"tag"_s, u"Steuernummer"_s, present(c.taxNumber)},
               {u"account_balance"_s, u"Offene Posten"_s,
                c.openBalance ? formatTwoDecimals(*c.openBalance) + u" €"_s : QString()}};
    addSection(column, u"Steuerinformationen"_s, tax, u"Keine Steuerinformationen hinterlegt"_s);

    QList<Row> bank;
    if (c.hasBankDetails())
        bank = {{u"person_outline"_s, u"Kontoinhaber"_s, present(c.accountHolder)},
                {u"account_balance"_s, u"IBAN"_s, present(c.iban)},
                {u"swap_horiz"_s, u"BIC"_s, present(c.bic)},
                {u"business"_s, u"Bank"_s, present(c.bankName)}};
    addSection(column, u"Bankverbindung"_s, bank, u"Keine Bankverbindung hinterlegt"_s);

    QList<Row> mandate;
    // "Ja" is never empty, so a mandate without reference, date or notes still has one row and the
    // text for a missing mandate stays away.
    if (c.sepaMandat)
        mandate = {{u"check_circle"_s, u"SEPA-Mandat"_s, u"Ja"_s},
                   {u"confirmation_number"_s, u"Mandatsreferenz"_s, present(c.sepaMandatReference)},
                   {u"calendar_today"_s, u"Unterschriftsdatum"_s,
                    c.sepaMandatDate ? formatDate(*c.sepaMandatDate) : QString()},
                   {u"note"_s, u"Anmerkungen zum Mandat"_s, present(c.sepaMandatNotes)}};
    addSection(column, u"SEPA-Mandat"_s, mandate, u"Kein SEPA-Mandat vorhanden"_s);

    column->addWidget(new Divider);
    auto *sites = new QWidget;
    auto *sitesLayout = new QVBoxLayout(sites);
    sitesLayout->setContentsMargins(16, 12, 16, 12);
    auto *headRow = new QHBoxLayout;
    headRow->addWidget(boldHeading(u"Baustellen & Lieferadressen"_s), 1);
    auto *add =
        new QPushButton(Icons::icon(u"add"_s, AppTheme::scheme().primary, 18), u"Neue Baustelle anlegen"_s);
    add->setProperty("variant", u"text"_s);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, &ClientDetailPage::openNewSite);
    headRow->addWidget(add);
    sitesLayout->addLayout(headRow);
    m_sitesBox = new QWidget;
    m_sitesLayout = new QVBoxLayout(m_sitesBox);
    m_sitesLayout->setContentsMargins(0, 8, 0, 0);
    sitesLayout->addWidget(m_sitesBox);
    column->addWidget(sites);
}

// Empties the section and builds it anew from the cubit's present state. Initial leaves it blank,
// and Loaded gives a text or cards depending on whether there are sites. The first call comes from
// the constructor, with nothing to remove yet.
void ClientDetailPage::renderSites()
{
    // takeAt hands over the layout item but not its widget, so each is freed separately. The
    // widget waits for the event loop, because this can run while one of its own handlers is
    // active, such as the retry of the error panel; until then it is hidden.
    while (QLayoutItem *item = m_sitesLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A muted label stays a child of the box until it is really deleted; this mark lets
            // sitesText pass over it.
            widget->setProperty("dropped", true);
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the branches, so that sitesView and sitesError never give out a widget that
    // is about to be deleted.
    m_sitesView = nullptr;
    m_sitesError = nullptr;
    const auto &state = m_detail->state();
    if (std::holds_alternative<ClientDetailLoading>(state)) {
        m_sitesLayout->addWidget(new ProgressSpinner(32), 0, Qt::AlignHCenter);
    } else if (const auto *error = std::get_if<ClientDetailError>(&state)) {
        // the error face of every page: the condensed text, never the client's dump
        auto *panel = new ErrorPanel(error->message, [this] { reloadSites(); });
        // panelText is the name of a label inside ErrorPanel; if it were renamed there, findChild
        // would return null here.
        panel->findChild<QLabel *>(u"panelText"_s)->setProperty("sitesText", true);
        m_sitesError = panel;
        m_sitesLayout->addWidget(panel);
    } else if (const auto *loaded = std::get_if<ClientDetailLoaded>(&state)) {
        if (loaded->sites.isEmpty()) {
            auto *text = muted(u"Keine Baustellen vorhanden"_s);
            text->setProperty("sitesText", true);
            m_sitesLayout->addWidget(text);
        } else {
            m_sitesView = new CardListView;
            QList<CardListModel::Row> rows;
            for (const auto &site : loaded->sites)
                rows.append(siteRow(site));
            m_sitesView->cardModel()->setRows(std::move(rows));
            // The page scrolls as a whole: the list is as tall as its cards.
            m_sitesView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The hints need the rows, so setRows comes first. Each row counts with the spacing
            // twice: three cards of 70 with spacing 4 and a frame of 1 give 3 * 78 + 2 + 8 = 244
            // pixels.
            int height = 0;
            for (int row = 0; row < m_sitesView->cardModel()->rowCount(); ++row)
                height += m_sitesView->sizeHintForRow(row) + m_sitesView->spacing() * 2;
            m_sitesView->setFixedHeight(height + 2 * m_sitesView->frameWidth() + 8);
            connect(m_sitesView, &CardListView::tapped, this, &ClientDetailPage::openSite);
            m_sitesLayout->addWidget(m_sitesView);
        }
    }
}

void ClientDetailPage::reloadSites()
{
    launch(m_detail->loadConstructionSites(m_client.id));
}

// row is an index into the loaded sites, in the order the cards were added. The state is looked up
// again at the tap, and a row that no longer fits it is ignored.
void ClientDetailPage::openSite(int row)
{
    const auto *loaded = std::get_if<ClientDetailLoaded>(&m_detail->state());
    if (!loaded || row < 0 || row >= loaded->sites.size())
        return;
    const ConstructionSiteModel site = loaded->sites.at(row);
    QPointer<ClientDetailPage> self(this);
    auto cubit = m_detail;
    Router *router = &m_router;
    const QString clientId = m_client.id;
    // Whatever the site page returns, coming back reloads the sites. self is tested first, since
    // isShown is to be asked only about a living page.
    m_router.push(paths::constructionSites.detail(site.id), site, [self, cubit, router, clientId](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadConstructionSites(clientId));
    });
}

void ClientDetailPage::openNewSite()
{
    QPointer<ClientDetailPage> self(this);
    auto cubit = m_detail;
    Router *router = &m_router;
    const QString clientId = m_client.id;
    // any_cast on a pointer gives null for an empty result or another type, so leaving the form
    // without a saved site costs no reload.
    m_router.push(paths::constructionSites.create(), {}, [self, cubit, router, clientId](std::any result) {
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && router->isShown(self))
            launch(cubit->loadConstructionSites(clientId));
    });
}

void ClientDetailPage::openEdit()
{
    QPointer<ClientDetailPage> self(this);
    Router *router = &m_router;
    m_router.push(paths::clients.edit(m_client.id), m_client, [self, router](std::any result) {
        // A null or false result leaves this page open. topPage is compared because pop takes away
        // the uppermost page, which need not be this one.
        const bool *saved = std::any_cast<bool>(&result);
        // The page never reads the client again: after an edit it makes way for the list.
        if (saved && *saved && self && router->isShown(self) && router->topPage() == self)
            router->pop(true);
    });
}

// A press during a running deletion is ignored. m_deleting is set only after the confirmation, so
// confirmAndDelete tests it once more.
void ClientDetailPage::askDelete()
{
    if (m_deleting)
        return;
    launch(confirmAndDelete());
}

// Two waits split this coroutine, the dialog and the server's answer, and the page can be
// destroyed during either. A member coroutine holds only a bare this, so self must be checked
// after each wait before a member is touched.
QCoro::Task<> ClientDetailPage::confirmAndDelete()
{
    QPointer<ClientDetailPage> self(this); // the page may go while the dialog or the server waits
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    if (!confirmed || !self || m_deleting || !m_router.isShown(this))
        co_return;
    m_deleting = true;
    m_delete->setEnabled(false);
    // Fetched only after the confirmation, and held by the coroutine so that it lives through the
    // request.
    const auto cubit = m_listSource();
    Router *router = &m_router;
    // The list below reloads on our return; reloading this page's own list would be wasted.
    const std::optional<QString> refusal = co_await cubit->deleteClient(m_client.id, false);
    if (!self)
        co_return; // left meanwhile: the outcome goes nowhere
    m_deleting = false;
    m_delete->setEnabled(true);
    if (refusal) {
        Notices::show(this, pb::errorText(*refusal));
        co_return;
    }
    // The notice comes before pop, while the page is certain to exist; the page closes only if it
    // is still shown.
    Notices::show(this, u"Kunde gelöscht"_s);
    if (router->isShown(this))
        router->pop(true);
}

QStringList ClientDetailPage::headings() const
{
    QStringList result;
    for (auto *label : findChildren<QLabel *>())
        if (label->property("sectionHeading").toBool())
            result.append(label->text());
    return result;
}

// The first row with the label wins. An empty result is ambiguous, since a company without a
// stored name has a Firmenname row with no value; hasRow tells the two cases apart.
QString ClientDetailPage::rowValue(const QString &label) const
{
    for (const auto *row : findChildren<InfoRow *>())
        if (row->label() == label)
            return row->value();
    return {};
}

bool ClientDetailPage::hasRow(const QString &label) const
{
    for (const auto *row : findChildren<InfoRow *>())
        if (row->label() == label)
            return true;
    return false;
}

QStringList ClientDetailPage::emptyTexts() const
{
    QStringList result;
    for (auto *label : findChildren<QLabel *>())
        if (label->property("sectionEmpty").toBool())
            result.append(label->text());
    return result;
}

// Searches the sites box alone, so the empty texts of other sections cannot match.
QString ClientDetailPage::sitesText() const
{
    for (auto *label : m_sitesBox->findChildren<QLabel *>())
        if (label->property("sitesText").toBool() && !label->property("dropped").toBool())
            return label->text();
    return {};
}
