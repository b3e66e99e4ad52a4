#pragma once
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppBar;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class Router;
class WeighingRepository;

// The receipts waiting for a collective billing and what the page picks among them.
namespace billing
{

struct ClientEntry {
    QString id;
    QString label;
    bool operator==(const ClientEntry &) const = default;
};

// The weighings one receipt covers: the receipt's record_ids, or the record alone.
QStringList receiptRecordIds(const WeighingRecordModel &record);
// One entry per client, in the order of each client's first receipt; labelled with the display
// name of that client's last receipt in the list ("-" when that one carries no client).
QList<ClientEntry> clientsOf(const QList<WeighingRecordModel> &records);
// The receipts of the client (none: those without client) weighed in from the local day first to
// the local day last, both included; in the list's order.
QList<WeighingRecordModel> visibleReceipts(const QList<WeighingRecordModel> &records,
                                           const std::optional<QString> &client, QDate first, QDate last);
// Ticking a receipt selects every weighing it covers that is a receipt of the client.
QSet<QString> tick(QSet<QString> selection, const QList<WeighingRecordModel> &records,
                   const WeighingRecordModel &receipt, const std::optional<QString> &client);
QSet<QString> untick(QSet<QString> selection, const WeighingRecordModel &receipt);
// The selected receipts' quantity × net unit price × (1 + VAT), unrounded.
double estimatedGross(const QList<WeighingRecordModel> &records, const QSet<QString> &selection);

} // namespace billing

// "Sammelabrechnung": the stored receipts of one client and period, ticked and billed together in
// one offer draft. One billing key belongs to one selection: a retry after a failure sends the
// same key with the same ids, any change of the selection makes the next attempt a new billing.
class WeighingBillingPage : public QWidget
{
    Q_OBJECT
public:
    WeighingBillingPage(std::shared_ptr<WeighingRepository> repository, Router &router,
                        QWidget *parent = nullptr);

    QComboBox *clientBox() const { return m_client; }
    QPushButton *periodButton() const { return m_period; }
    QListWidget *receiptList() const { return m_list; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *billButton() const { return m_bill; }
    bool isBusy() const { return m_busy; }
    bool showsNoReceipts() const;
    const QSet<QString> &selection() const { return m_selection; }
    std::optional<QString> billingKey() const { return m_key; }
    const QList<WeighingRecordModel> &shownReceipts() const { return m_shown; }

    void chooseClient(const std::optional<QString> &client);
    void setPeriod(QDate first, QDate last);
    // As a click on the receipt's box.
    void setTicked(const QString &recordId, bool ticked);
    void bill();

private:
    QCoro::Task<> load();
    QCoro::Task<> sendBill();
    void setBusy(bool busy);
    void showError(const QString &text);
    void render();
    void renderSummary();
    void changeSelection(QSet<QString> selection);

    std::shared_ptr<WeighingRepository> m_repository;
    Router &m_router;
    QList<WeighingRecordModel> m_records;
    QList<WeighingRecordModel> m_shown;
    QSet<QString> m_selection;
    std::optional<QString> m_clientId;
    QDate m_first;
    QDate m_last;
    std::optional<QString> m_key;
    bool m_busy = true;
    bool m_rendering = false;

    QComboBox *m_client;
    QPushButton *m_period;
    QLabel *m_error;
    QProgressBar *m_progress;
    QStackedWidget *m_faces;
    QListWidget *m_list;
    QLabel *m_empty;
    QLabel *m_summary;
    QPushButton *m_bill;
};
