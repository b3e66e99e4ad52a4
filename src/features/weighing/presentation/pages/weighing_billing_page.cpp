/*
 * Draws the collective billing screen from its cubit and sends the user's input back to it. The
 * constructor builds the widgets once and connects them. Input goes to the cubit through
 * chooseClient, setPeriod, setTicked and bill, and the cubit's changed signal leads to render,
 * which fills the widgets from choice(), shown() and busy(). The page holds no choice of its own,
 * only the rows last drawn and a flag that tells render's writes to the list from the user's
 * clicks.
 */
#include "features/weighing/presentation/pages/weighing_billing_page.h"

#include "core/router/router.h"
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/check_row_delegate.h"
#include "core/widgets/date_range_dialog.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/weighing/domain/collective_billing.h"
#include "features/weighing/presentation/cubits/weighing_billing_cubit.h"

#include <QComboBox>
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

namespace
{

const QDate kFirstPickable(2020, 1, 1);

// The first line of a row and also its tooltip, so the title can be read in full when the row cuts
// it off.
QString receiptTitle(const WeighingRecordModel &record)
{
    return record.receiptNumber() + u" · "_s + record.numberPlate + u" · "_s +
           record.materialName.value_or(u"-"_s);
}

// The local day of the weigh-in, followed by quantity and unit if the record has a price snapshot.
// With neither a time nor a snapshot the line is just "-".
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

WeighingBillingPage::WeighingBillingPage(std::shared_ptr<WeighingBillingCubit> cubit, Router &router,
                                         QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Sammelabrechnung"_s);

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
    // The width hint follows the ten characters set below instead of the longest client name, so
    // one long name does not widen the page.
    m_client->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_client->setMinimumContentsLength(10);
    column->addWidget(m_client);
    // activated fires for the user's choice only. render clears and refills this box, and
    // currentIndexChanged would send those steps to the cubit as choices.
    connect(m_client, &QComboBox::activated, this, [this](int index) {
        const QString id = m_client->itemData(index).toString();
        // An entry with an empty id counts as no client.
        chooseClient(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        render(); // a refused choice shows the held one again
    });

    m_period = new QPushButton;
    m_period->setProperty("variant", "text");
    m_period->setIcon(Icons::icon(u"date_range"_s, AppTheme::scheme().primary, 20));
    connect(m_period, &QPushButton::clicked, this, [this] {
        // The range arrives in a callback, and the page may be gone by then. The QPointer is null
        // in that case and the range is dropped.
        QPointer<WeighingBillingPage> self(this);
        const auto &choice = m_cubit->choice();
        DateRangeDialog::ask(this, {choice.first, choice.last}, kFirstPickable,
                             QDate::currentDate().addDays(1), [self](DateRangeDialog::Range range) {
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
    // A range from 0 to 0 makes the bar show activity without a percentage; render shows it while
    // the cubit is busy.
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
    // itemChanged also fires when render writes the check states. Without the flag those writes
    // would reach setTicked, which calls render again.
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
    // With the page as context the connection ends when the page is destroyed, even if the cubit
    // lives on.
    connect(m_cubit.get(), &CubitBase::changed, this, [this] {
        // The notice needs the page to be the one the router shows; the redraw below happens
        // either way.
        if (std::holds_alternative<WeighingBillingBilled>(m_cubit->state()) && m_router.isShown(this))
            Notices::show(this, u"Sammelrechnungsentwurf unter Aufträge gespeichert."_s);
        render();
    });
    // The first drawing does not wait for a change of the cubit. It comes last because render uses
    // the widgets created above.
    render();
}

// Answers from the face now shown, so it tells the result of the last render and not a newer state
// of the cubit.
bool WeighingBillingPage::showsNoReceipts() const
{
    return m_faces->currentWidget() == m_empty;
}

bool WeighingBillingPage::isBusy() const
{
    return m_cubit->busy();
}

const QSet<QString> &WeighingBillingPage::selection() const
{
    return m_cubit->choice().selection;
}

std::optional<QString> WeighingBillingPage::billingKey() const
{
    return m_cubit->choice().key;
}

// Leaves the redraw to the changed signal; the combo box handler adds its own render for a choice
// that is refused.
void WeighingBillingPage::chooseClient(const std::optional<QString> &client)
{
    m_cubit->chooseClient(client);
}

void WeighingBillingPage::setPeriod(QDate first, QDate last)
{
    m_cubit->setPeriod(first, last);
}

void WeighingBillingPage::setTicked(const QString &recordId, bool ticked)
{
    m_cubit->setTicked(recordId, ticked);
    render(); // a refused tick takes its box back
}

// A click cannot await the task, so launch takes it; the page learns of progress and outcome
// through the changed signal.
void WeighingBillingPage::bill()
{
    launch(m_cubit->bill());
}

void WeighingBillingPage::render()
{
    const auto &choice = m_cubit->choice();
    const bool busy = m_cubit->busy();
    // Stays set until the check states are written, so that the list's signals in between are not
    // taken for ticks.
    m_rendering = true;
    m_period->setText(choice.first.toString(u"dd.MM.yyyy"_s) + u" – "_s +
                      choice.last.toString(u"dd.MM.yyyy"_s));
    m_period->setAccessibleName(u"Zeitraum "_s + m_period->text());

    // The entries come from the records held, so a client without a record among them is not
    // offered.
    const auto clients = billing::clientsOf(choice.records);
    m_client->clear();
    int chosen = -1;
    for (const auto &entry : clients) {
        // count() is read before the entry is added and so is the index it will get: 2 for the
        // third entry. If no entry matches, -1 remains and the box shows its placeholder.
        if (choice.clientId && entry.id == *choice.clientId)
            chosen = m_client->count();
        m_client->addItem(entry.label, entry.id);
    }
    m_client->setCurrentIndex(chosen);

    auto shown = m_cubit->shown();
    // The list is rebuilt only when the records differ. Comparing the counts as well makes sure
    // that each row has its record in m_shown, which the loop over the rows below reads by row
    // number.
    if (shown != m_shown || m_list->count() != shown.size()) {
        m_shown = std::move(shown);
        m_list->clear();
        for (const auto &record : std::as_const(m_shown)) {
            auto *item = new QListWidgetItem(receiptTitle(record) + u'\n' + receiptSubtitle(record));
            // The itemChanged handler reads this id to tell the cubit which receipt was ticked.
            item->setData(Qt::UserRole, record.id);
            // Rows can be ticked but not selected, so the boxes alone mark what will be billed.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setToolTip(receiptTitle(record));
            m_list->addItem(item);
        }
    }
    // the same rows keep their items, so a tick does not delete the item it came from and the
    // keyboard stays on its row
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(choice.selection.contains(m_shown.at(row).id) ? Qt::Checked
                                                                                       : Qt::Unchecked);
    // The cast gives both branches one type; QLabel and QListWidget pointers do not convert to
    // each other.
    m_faces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
    m_rendering = false;
    // Count and sum are taken from the cubit's choice and its records, not from the boxes of the
    // list.
    m_summary->setText(QString::number(choice.selection.size()) + u" Positionen · ca. "_s +
                       formatCurrencyDe(billing::estimatedGross(choice.records, choice.selection)) +
                       u" brutto"_s);
    m_error->setText(choice.error);
    m_error->setVisible(!choice.error.isEmpty());
    // Client, period and ticks are locked while the cubit is busy, so the choice cannot be changed
    // from here during an operation.
    m_client->setEnabled(!busy);
    m_period->setEnabled(!busy);
    m_list->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_bill->setEnabled(!busy && !choice.selection.isEmpty());
}
