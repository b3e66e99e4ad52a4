/*
 * Declares a widget that shows a cubit's choice and passes input on to it. Some getters tell what
 * was last drawn (shownReceipts, showsNoReceipts), others ask the cubit directly (selection,
 * billingKey, isBusy), so the two can differ until the next render.
 */
#pragma once
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AppBar;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class Router;
class WeighingBillingCubit;

// "Sammelabrechnung": shows the billing's state holder (the receipts of one client and period, the
// ticked ones and their sum) and hands it each choice.
class WeighingBillingPage : public QWidget
{
    Q_OBJECT
public:
    // The cubit must not be null: the constructor connects to it and draws from it.
    WeighingBillingPage(std::shared_ptr<WeighingBillingCubit> cubit, Router &router,
                        QWidget *parent = nullptr);

    QComboBox *clientBox() const { return m_client; }
    QPushButton *periodButton() const { return m_period; }
    QListWidget *receiptList() const { return m_list; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *billButton() const { return m_bill; }
    bool isBusy() const;
    bool showsNoReceipts() const;
    const QSet<QString> &selection() const;
    std::optional<QString> billingKey() const;
    const QList<WeighingRecordModel> &shownReceipts() const { return m_shown; }

    void chooseClient(const std::optional<QString> &client);
    void setPeriod(QDate first, QDate last);
    // As a click on the receipt's box.
    void setTicked(const QString &recordId, bool ticked);
    void bill();

private:
    void render();

    std::shared_ptr<WeighingBillingCubit> m_cubit;
    // Only a reference, so the router must outlive the page.
    Router &m_router;
    // Row n of the list shows entry n; render replaces both together.
    QList<WeighingRecordModel> m_shown;
    bool m_rendering = false;

    // Without a value until the constructor creates them, which it does before its first render.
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
