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
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
        fit();
    }

protected:
    // the theme's font and padding arrive after construction: measure again then
    void changeEvent(QEvent *event) override
    {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fit();
    }

private:
    void fit()
    {
        int shown = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            shown += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        shown = std::clamp(shown, m_lines, m_lines + 2);
        const int lineHeight = fontMetrics().lineSpacing();
        const auto margins = contentsMargins();
        setFixedHeight(shown * lineHeight + margins.top() + margins.bottom() +
                       2 * int(document()->documentMargin()) + 4);
    }

    int m_lines;
};

struct HeaderField {
    QString key;
    QString label;
    int lines;
};

const HeaderField headerFields[] = {
    {u"title"_s, u"Titel"_s, 1},
    {u"voucher_date"_s, u"Angebotsdatum (JJJJ-MM-TT)"_s, 1},
    {u"introduction"_s, u"Einleitung"_s, 3},
    {u"remark"_s, u"Schlusstext / Bedingungen"_s, 4},
    {u"notes"_s, u"Interne Notizen"_s, 2},
};

// After "Neu anlegen": a failed reload keeps the lists there were, without a word.
QCoro::Task<> reloadQuietly(std::shared_ptr<OfferBuilderCubit> cubit)
{
    try {
        co_await cubit->reloadCatalogue();
    } catch (...) {
    }
}

} // namespace

RecordPickSheet::RecordPickSheet(QWidget *parent, const QString &label, QList<pb::RecordModel> records,
                                 Describe title, Describe subtitle)
    : QDialog(parent), m_records(std::move(records))
{
    setWindowTitle(label);
    setAccessibleName(label);
    setWindowModality(Qt::WindowModal);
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

    for (const auto &record : m_records) {
        const QString t = title(record);
        const QString s = subtitle(record);
        m_titles.append(t);
        m_haystacks.append((t + u' ' + s).toLower());
        auto *item = new QListWidgetItem(s.trimmed().isEmpty() ? t : t + u'\n' + s);
        item->setData(Qt::AccessibleTextRole, t);
        item->setData(Qt::AccessibleDescriptionRole, s);
        m_list->addItem(item);
    }
    filter(QString());

    connect(m_search, &QLineEdit::textChanged, this, &RecordPickSheet::filter);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_create, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT createWanted();
    });
}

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
        titles.append(m_titles[i]);
    return titles;
}

void RecordPickSheet::pick(int row)
{
    if (row < 0 || row >= m_records.size() || !m_shown.contains(row))
        return;
    const pb::RecordModel record = m_records[row];
    close();
    Q_EMIT picked(record);
}

void RecordPickSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = host->geometry();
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
    connect(m_removeSite, &QToolButton::clicked, this,
            [this] { m_cubit->setHeader(u"construction_site"_s, QString()); });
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
    m_details->hide();
    detailsColumn->addWidget(m_details);
    connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_details->setVisible(open);
        m_detailsToggle->setIcon(
            Icons::icon(open ? u"expand_less"_s : u"expand_more"_s, AppTheme::scheme().onSurfaceVariant, 24));
    });
    column->addWidget(details);

    rebuild();
}

bool OfferHeaderPanel::detailsOpen() const
{
    return m_detailsToggle->isChecked();
}

QString OfferHeaderPanel::lookUp(const QString &list, const QString &key, const QString &field) const
{
    const QString id = m_cubit->header().value(key);
    if (id.isEmpty())
        return {};
    for (const auto &record : m_cubit->catalogue().value(list))
        if (record.id() == id)
            return record.getString(field);
    return {};
}

void OfferHeaderPanel::rebuild()
{
    const bool locked = m_cubit->locked();
    const auto &header = m_cubit->header();

    QString client = lookUp(u"clients"_s, u"client"_s, u"company_name"_s);
    if (client.isEmpty())
        client = lookUp(u"clients"_s, u"client"_s, u"name"_s);
    m_clientText->setText(client.isEmpty() ? u"Kunde auswählen"_s : client);
    m_clientArrow->setVisible(!locked);
    m_clientRow->setEnabled(!locked);
    m_clientRow->setAccessibleName(m_clientText->text());

    const QString site = lookUp(u"construction_sites"_s, u"construction_site"_s, u"nickname"_s);
    m_siteText->setText(site.isEmpty() ? u"Baustelle hinzufügen (optional)"_s : site);
    m_siteRow->setEnabled(!locked);
    m_siteRow->setAccessibleName(m_siteText->text());
    m_removeSite->setVisible(!locked && !header.value(u"construction_site"_s).isEmpty());

    m_review->setVisible(header.value(u"review_state"_s) == u"review"_s);

    const QString title = header.contains(u"title"_s) ? header.value(u"title"_s) : u"Angebot"_s;
    m_detailsTitle->setText(title);

    // another offer (a copy) starts with the group closed again
    const QString detailsIdentity = m_cubit->id() + u":details"_s;
    if (detailsIdentity != m_detailsIdentity) {
        m_detailsIdentity = detailsIdentity;
        m_detailsToggle->setChecked(false);
    }
    const QString fieldsIdentity = m_cubit->id() + u':' + QString::number(m_cubit->loadGeneration());
    if (fieldsIdentity != m_fieldsIdentity) {
        m_fieldsIdentity = fieldsIdentity;
        buildFields();
    }
    for (auto *field : std::as_const(m_fields))
        field->setEnabled(!locked);
}

void OfferHeaderPanel::buildFields()
{
    qDeleteAll(m_fields);
    m_fields.clear();
    while (auto *item = m_detailsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &entry : headerFields) {
        auto *label = new QLabel(entry.label, m_details);
        label->setProperty("textStyle", u"labelMedium"_s);
        m_detailsColumn->addWidget(label);
        auto *field = new GrowingTextEdit(entry.lines, m_details);
        field->setAccessibleName(entry.label);
        field->setPlainText(m_cubit->header().value(entry.key));
        label->setBuddy(field);
        const QString key = entry.key;
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, field, key] { m_cubit->setHeader(key, field->toPlainText()); });
        m_detailsColumn->addWidget(field);
        m_fields.insert(entry.key, field);
    }
}

void OfferHeaderPanel::openPicker(const QString &label, QList<pb::RecordModel> records,
                                  RecordPickSheet::Describe title, RecordPickSheet::Describe subtitle,
                                  std::function<void(const pb::RecordModel &)> onPick, QString createRoute)
{
    if (m_cubit->locked())
        return;
    auto *sheet =
        new RecordPickSheet(window(), label, std::move(records), std::move(title), std::move(subtitle));
    m_sheet = sheet;
    connect(sheet, &RecordPickSheet::picked, this, std::move(onPick));
    connect(sheet, &RecordPickSheet::createWanted, this, [this, createRoute] {
        // the record made there is offered by the next search, not picked
        auto cubit = m_cubit;
        m_router.push(createRoute, {}, [cubit](std::any) { launch(reloadQuietly(cubit)); });
    });
    sheet->open();
}

void OfferHeaderPanel::chooseClient()
{
    openPicker(
        u"Kunde wählen"_s, m_cubit->catalogue().value(u"clients"_s),
        [](const pb::RecordModel &r) -> QString {
            const QString company = r.getString(u"company_name"_s);
            return company.isEmpty() ? r.getString(u"name"_s) : company;
        },
        [](const pb::RecordModel &r) -> QString {
            return r.getString(u"postal_code"_s) + u' ' + r.getString(u"city"_s);
        },
        [this](const pb::RecordModel &record) {
            m_cubit->setHeader(u"construction_site"_s, QString());
            m_cubit->setHeader(u"client"_s, record.id());
        },
        paths::clients.create());
}

void OfferHeaderPanel::chooseSite()
{
    const QString client = m_cubit->header().value(u"client"_s);
    QList<pb::RecordModel> sites;
    for (const auto &site : m_cubit->catalogue().value(u"construction_sites"_s)) {
        const QString owner = site.getString(u"client"_s);
        if (owner.isEmpty() || owner == client)
            sites.append(site);
    }
    openPicker(
        u"Baustelle wählen"_s, sites,
        [](const pb::RecordModel &r) -> QString { return r.getString(u"nickname"_s); },
        [](const pb::RecordModel &r) -> QString {
            return r.getString(u"street"_s) + u" · "_s + r.getString(u"city"_s);
        },
        [this](const pb::RecordModel &record) { m_cubit->setHeader(u"construction_site"_s, record.id()); },
        paths::constructionSites.create());
}
