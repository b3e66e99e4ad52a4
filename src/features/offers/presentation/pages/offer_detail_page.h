#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AbschlagFormPage;
class AppBar;
class BillingSummary;
class OfferDetailCubit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;
class StatePanel;

// The page at /orders/:id: one offer or order document with its status actions,
// its conversion to an invoice or a delivery note, the transfer to the
// invoicing service, its PDF and, for an order, its partial and final invoices.
// While an operation of the state holder runs every action is disabled, so that
// one click makes one document; a success closes the page with true.
class OfferDetailPage : public QWidget
{
    Q_OBJECT
public:
    // The PDF of a weighing's receipt. The weighing feature lays it out and lies
    // above this one, so the route table hands it in.
    using ReceiptPdf = std::function<QByteArray(const OfferModel &offer)>;

    // Without a payload (opened by its address) the offer is read by its id
    // first.
    OfferDetailPage(std::optional<OfferModel> offer, QString id, std::shared_ptr<OfferDetailCubit> cubit,
                    Router &router, ReceiptPdf receiptPdf, QWidget *parent = nullptr);
    ~OfferDetailPage() override;

    const OfferModel &offer() const { return m_offer; }
    const QList<OfferModel> &children() const { return m_children; }
    AppBar *appBar() const { return m_bar; }
    StatePanel *panel() const { return m_panel; }
    QProgressBar *busyBar() const { return m_busyBar; }
    // Null where the offer has none.
    QToolButton *printReceiptButton() const { return m_printReceipt; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *pdfButton() const { return m_pdf; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    // The menu's entries as they would open now.
    QStringList menuEntries();
    // The shown chips' texts, left to right.
    QStringList chipTexts() const;
    // The texts of every label in the body, top to bottom.
    QStringList bodyTexts() const;
    // Null unless the offer is an order with partial invoices.
    BillingSummary *billingSummary() const { return m_summary; }
    QPushButton *abschlagButton() const { return m_abschlag; }
    QPushButton *schlussButton() const { return m_schluss; }
    // The PDF buttons of the partial and final invoices, in the children's order
    // (null: none).
    QList<QToolButton *> childPdfButtons() const { return m_childPdf; }
    // The open partial or final invoice form, or null.
    AbschlagFormPage *abschlagForm() const;

    // As the buttons and entries do.
    void openAbschlagForm(bool schluss);
    void printWeighingReceipt();
    void downloadPdf();
    // The delete confirmation; opened with open(), its "Löschen" deletes.
    void confirmDelete();

private:
    void render();
    // The title and which of the bar's actions the document offers.
    void renderBar();
    // An order's partial invoices: the billed amounts, a row per invoice, the two
    // buttons.
    void addBilling(QVBoxLayout *column);
    void onState();
    void setBusy(bool busy);
    void fillMenu();
    void openBuilder();
    void printPdf(const QByteArray &pdf, const QString &jobName);
    QCoro::Task<> fetchBuilderPdf();
    QCoro::Task<> askAndDelete();
    bool isShown() const;
    // While the state holder is in Loading every action waits.
    bool running() const;

    OfferModel m_offer;
    QList<OfferModel> m_children;
    double m_billed = 0;
    double m_remaining = 0;
    bool m_childrenRead = false;
    bool m_hasOffer;
    bool m_fetchingPdf = false;
    std::shared_ptr<OfferDetailCubit> m_cubit;
    Router &m_router;
    ReceiptPdf m_receiptPdf;

    AppBar *m_bar;
    QProgressBar *m_busyBar;
    StatePanel *m_panel;
    QToolButton *m_printReceipt = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_pdf = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_chips = nullptr;
    BillingSummary *m_summary = nullptr;
    QPushButton *m_abschlag = nullptr;
    QPushButton *m_schluss = nullptr;
    QList<QToolButton *> m_childPdf;
    QPointer<AbschlagFormPage> m_form;
};
