#include "features/weighing/presentation/pages/weighing_billing_page.h"

#include "core/router/router.h"
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/utils/random_id.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/check_row_delegate.h"
#include "core/widgets/date_range_dialog.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/weighing/data/repositories/weighing_repository.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace billing
{

QStringList receiptRecordIds(const WeighingRecordModel &record)
{
    QStringList ids;
    if (record.receiptSnapshot)
        for (const auto &value : record.receiptSnapshot->value(u"record_ids"_s).toArray())
            if (value.isString() && !value.toString().isEmpty())
                ids.append(value.toString());
    if (ids.isEmpty())
        ids.append(record.id);
    return ids;
}

QList<ClientEntry> clientsOf(const QList<WeighingRecordModel> &records)
{
    QList<ClientEntry> entries;
    for (const auto &record : records) {
        if (!record.client)
            continue;
        const QString label = record.expandedClient ? record.expandedClient->displayName() : u"-"_s;
        const auto known = std::find_if(entries.begin(), entries.end(),
                                        [&record](const ClientEntry &e) { return e.id == *record.client; });
        if (known == entries.end())
            entries.append({*record.client, label});
        else
            known->label = label; // the last receipt's name
    }
    return entries;
}

QList<WeighingRecordModel> visibleReceipts(const QList<WeighingRecordModel> &records,
                                           const std::optional<QString> &client, QDate first, QDate last)
{
    QList<WeighingRecordModel> shown;
    for (const auto &record : records) {
        if (record.client != client || !record.weightInTime)
            continue;
        const QDate day = record.weightInTime->toLocalTime().date();
        if (day >= first && day <= last)
            shown.append(record);
    }
    return shown;
}

QSet<QString> tick(QSet<QString> selection, const QList<WeighingRecordModel> &records,
                   const WeighingRecordModel &receipt, const std::optional<QString> &client)
{
    for (const QString &id : receiptRecordIds(receipt)) {
        const bool billable = std::any_of(records.begin(), records.end(), [&](const WeighingRecordModel &r) {
            return r.id == id && r.client == client;
        });
        if (billable)
            selection.insert(id);
    }
    return selection;
}

QSet<QString> untick(QSet<QString> selection, const WeighingRecordModel &receipt)
{
    for (const QString &id : receiptRecordIds(receipt))
        selection.remove(id);
    return selection;
}

double estimatedGross(const QList<WeighingRecordModel> &records, const QSet<QString> &selection)
{
    double sum = 0;
    for (const auto &record : records)
        if (selection.contains(record.id) && record.priceSnapshot) {
            const auto &line = *record.priceSnapshot;
            sum += line.quantity * line.unitPriceNet * (1 + line.taxRate / 100);
        }
    return sum;
}

} // namespace billing

namespace
{

const QDate kFirstPickable(2020, 1, 1);

QString receiptTitle(const WeighingRecordModel &record)
{
    return record.receiptNumber() + u" · "_s + record.numberPlate + u" · "_s +
           record.materialName.value_or(u"-"_s);
}

QString receiptSubtitle(const WeighingRecordModel &record)
{
    QString text =
        record.weightInTime ? record.weightInTime->toLocalTime().toString(u"dd.MM.yyyy"_s) : u"-"_s;
    if (record.priceSnapshot)
        text +=
            u" · "_s + formatShortest(record.priceSnapshot->quantity) + u' ' + record.priceSnapshot->unitName;
    return text;
}

} // namespace

WeighingBillingPage::WeighingBillingPage(std::shared_ptr<WeighingRepository> repository, Router &router,
                                         QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_router(router)
{
    setAccessibleName(u"Sammelabrechnung"_s);
    const QDate today = QDate::currentDate();
    m_first = today.addDays(-7);
    m_last = today;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(u"Sammelabrechnung"_s);
    bar->setBackAction([this] { m_router.pop(); });
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *intro = new QLabel(u"Gespeicherte Wiegescheine eines Kunden gemeinsam abrechnen. Im Testbetrieb "
                             u"wird ein lokaler Rechnungsentwurf erstellt."_s);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto *clientLabel = new QLabel(u"Kunde"_s);
    clientLabel->setProperty("textStyle", "labelLarge");
    column->addWidget(clientLabel);
    m_client = new QComboBox;
    m_client->setAccessibleName(u"Kunde"_s);
    m_client->setPlaceholderText(u"Kunde wählen"_s);
    m_client->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_client->setMinimumContentsLength(10);
    column->addWidget(m_client);
    connect(m_client, &QComboBox::activated, this, [this](int index) {
        const QString id = m_client->itemData(index).toString();
        chooseClient(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });

    m_period = new QPushButton;
    m_period->setProperty("variant", "text");
    m_period->setIcon(Icons::icon(u"date_range"_s, AppTheme::scheme().primary, 20));
    connect(m_period, &QPushButton::clicked, this, [this] {
        QPointer<WeighingBillingPage> self(this);
        DateRangeDialog::ask(this, {m_first, m_last}, kFirstPickable, QDate::currentDate().addDays(1),
                             [self](DateRangeDialog::Range range) {
                                 if (self)
                                     self->setPeriod(range.first, range.second);
                             });
    });
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(m_period);
    periodRow->addStretch();
    column->addLayout(periodRow);

    m_error = new QLabel;
    m_error->setProperty("errorText", true);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);

    m_faces = new QStackedWidget;
    m_list = new QListWidget;
    m_list->setAccessibleName(u"Wiegescheine"_s);
    m_list->setWordWrap(true);
    m_list->setSpacing(2);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setItemDelegate(new CheckRowDelegate(m_list));
    m_faces->addWidget(m_list);
    m_empty = new QLabel(u"Keine offenen Wiegescheine für diese Auswahl."_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setProperty("muted", true);
    m_faces->addWidget(m_empty);
    column->addWidget(m_faces, 1);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_rendering)
            setTicked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });

    m_summary = new QLabel;
    m_summary->setProperty("textStyle", "titleSmall");
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_bill = new QPushButton(u"Auswahl gemeinsam abrechnen"_s);
    m_bill->setProperty("variant", "filled");
    m_bill->setIcon(Icons::icon(u"receipt_long"_s, AppTheme::scheme().onPrimary, 20));
    connect(m_bill, &QPushButton::clicked, this, &WeighingBillingPage::bill);
    column->addWidget(m_bill);

    layout->addWidget(new NarrowBody(body), 1);
    setBusy(true);
    render();
    launch(load());
}

bool WeighingBillingPage::showsNoReceipts() const
{
    return m_faces->currentWidget() == m_empty;
}

void WeighingBillingPage::setBusy(bool busy)
{
    m_busy = busy;
    m_client->setEnabled(!busy);
    m_period->setEnabled(!busy);
    m_list->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_bill->setEnabled(!busy && !m_selection.isEmpty());
}

void WeighingBillingPage::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<> WeighingBillingPage::load()
{
    QPointer<WeighingBillingPage> self(this); // the page may close while the server answers
    const auto repository = m_repository;
    setBusy(true);
    try {
        auto records = co_await repository->getBillable();
        if (!self)
            co_return;
        std::reverse(records.begin(), records.end()); // newest first: the latest receipt's client leads
        m_records = std::move(records);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showError(QString::fromUtf8(error.what()));
    }
    setBusy(false);
    render();
}

void WeighingBillingPage::chooseClient(const std::optional<QString> &client)
{
    if (m_busy)
        return;
    m_clientId = client;
    m_selection.clear();
    m_key.reset();
    render();
}

void WeighingBillingPage::setPeriod(QDate first, QDate last)
{
    if (m_busy || !first.isValid() || !last.isValid())
        return;
    m_first = std::min(first, last);
    m_last = std::max(first, last);
    m_selection.clear();
    m_key.reset();
    render();
}

void WeighingBillingPage::setTicked(const QString &recordId, bool ticked)
{
    if (m_busy)
        return;
    const auto receipt = std::find_if(m_records.cbegin(), m_records.cend(),
                                      [&recordId](const WeighingRecordModel &r) { return r.id == recordId; });
    if (receipt == m_records.cend())
        return;
    changeSelection(ticked ? billing::tick(m_selection, m_records, *receipt, m_clientId)
                           : billing::untick(m_selection, *receipt));
}

void WeighingBillingPage::changeSelection(QSet<QString> selection)
{
    if (selection != m_selection)
        m_key.reset(); // another selection is another billing
    m_selection = std::move(selection);
    render();
}

void WeighingBillingPage::bill()
{
    if (m_busy || m_selection.isEmpty())
        return;
    launch(sendBill());
}

QCoro::Task<> WeighingBillingPage::sendBill()
{
    QPointer<WeighingBillingPage> self(this);
    const auto repository = m_repository;
    setBusy(true);
    showError(QString());
    if (!m_key)
        m_key = randomRecordId();
    const QString key = *m_key;
    QStringList ids(m_selection.cbegin(), m_selection.cend());
    std::sort(ids.begin(), ids.end());
    bool billed = false;
    try {
        const QString offerId = co_await repository->bill(ids, key);
        Q_UNUSED(offerId);
        billed = true;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        showError(u"Abrechnung nicht bestätigt. Auswahl beibehalten und erneut prüfen: "_s +
                  refusalText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (!billed) {
        setBusy(false);
        render();
        co_return;
    }
    if (m_router.isShown(this))
        Notices::show(this, u"Sammelrechnungsentwurf unter Aufträge gespeichert."_s);
    m_selection.clear();
    m_key.reset();
    co_await load();
}

void WeighingBillingPage::render()
{
    m_rendering = true;
    m_period->setText(m_first.toString(u"dd.MM.yyyy"_s) + u" – "_s + m_last.toString(u"dd.MM.yyyy"_s));
    m_period->setAccessibleName(u"Zeitraum "_s + m_period->text());

    const auto clients = billing::clientsOf(m_records);
    m_client->clear();
    int chosen = -1;
    for (const auto &entry : clients) {
        if (m_clientId && entry.id == *m_clientId)
            chosen = m_client->count();
        m_client->addItem(entry.label, entry.id);
    }
    m_client->setCurrentIndex(chosen);

    auto shown = billing::visibleReceipts(m_records, m_clientId, m_first, m_last);
    if (shown != m_shown || m_list->count() != shown.size()) {
        m_shown = std::move(shown);
        m_list->clear();
        for (const auto &record : std::as_const(m_shown)) {
            auto *item = new QListWidgetItem(receiptTitle(record) + u'\n' + receiptSubtitle(record));
            item->setData(Qt::UserRole, record.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setToolTip(receiptTitle(record));
            m_list->addItem(item);
        }
    }
    // the same rows keep their items, so a tick does not delete the item it came from and the
    // keyboard stays on its row
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(m_selection.contains(m_shown.at(row).id) ? Qt::Checked
                                                                                  : Qt::Unchecked);
    m_faces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
    m_rendering = false;
    renderSummary();
    setBusy(m_busy);
}

void WeighingBillingPage::renderSummary()
{
    m_summary->setText(QString::number(m_selection.size()) + u" Positionen · ca. "_s +
                       formatCurrencyDe(billing::estimatedGross(m_records, m_selection)) + u" brutto"_s);
}
