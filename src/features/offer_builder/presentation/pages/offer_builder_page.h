#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppBar;
class OfferBuilderCubit;
class OfferCataloguePanel;
class OfferHeaderPanel;
class OfferRowList;
class ProgressSpinner;
class QBoxLayout;
class QFrame;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class Router;

// The quotation editor: loading, refused or the editor itself, read from its state holder on every
// change. The editor has a title bar with its menu, the recovery and error bands, the catalogue
// panel on wide windows, the body list (header, rows, costing) and a bottom bar with the totals,
// the save status and the main buttons. Every action runs through one busy runner whose failure
// shows for 8 seconds; leaving saves first and closes with true.
class OfferBuilderPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidthFrom = 1050;
    static constexpr int failureNoticeMs = 8000;

    OfferBuilderPage(std::shared_ptr<OfferBuilderCubit> cubit, Router &router, QWidget *parent = nullptr);
    ~OfferBuilderPage() override;

    OfferBuilderCubit &editor() const { return *m_cubit; }
    bool isBusy() const { return m_busy; }
    bool isLeaving() const { return m_leaving; }
    QString title() const;

    // The back action of the editor: flushes, then closes the page with true.
    void leave();
    // Draft preview or issued PDF; with finalize, issues the offer first.
    void showPdf(bool finalize = false);
    void catalogue();
    // "Ans Büro" and "Als Vorlage speichern": their dialogs, whose server work runs busy.
    void handoff();
    void saveTemplate();

    AppBar *appBar() const { return m_bar; }
    QMenu *menu() const { return m_menu; }
    OfferHeaderPanel *headerPanel() const { return m_header; }
    QLabel *netLabel() const { return m_net; }
    QLabel *statusLabel() const { return m_status; }
    QFrame *recoveryBand() const { return m_recoveryBand; }
    QFrame *errorBand() const { return m_errorBand; }
    QLabel *errorText() const { return m_errorLabel; }
    QLabel *refusedText() const { return m_refusedLabel; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *finalizeButton() const { return m_finalize; }
    QPushButton *handoffButton() const { return m_handoff; }
    QPushButton *positionsButton() const { return m_positions; }
    OfferCataloguePanel *cataloguePanel() const { return m_cataloguePanel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildEditor();
    void rebuild();
    void placeCatalogue();
    void refreshPieces();
    // The busy runner: marks the page busy, runs the action and shows its failure.
    void run(std::function<QCoro::Task<>()> action);
    // run() for the dialogs; it does nothing once the page has gone.
    std::function<void(std::function<QCoro::Task<>()>)> busyRunner();
    // True when the action succeeded and the page is still there.
    QCoro::Task<bool> runTask(std::function<QCoro::Task<>()> action);
    QCoro::Task<> runQuietly(std::function<QCoro::Task<>()> action);
    QCoro::Task<> pdfTask(bool finalize);
    QCoro::Task<> leaveTask();

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    Router &m_router;
    bool m_busy = false;
    bool m_leaving = false;

    QStackedLayout *m_faces;
    QWidget *m_loadingFace;
    QWidget *m_refusedFace;
    QLabel *m_refusedLabel;
    QWidget *m_editorFace;

    AppBar *m_bar = nullptr;
    ProgressSpinner *m_savingSpinner = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_saveNow = nullptr;
    QFrame *m_recoveryBand = nullptr;
    QFrame *m_errorBand = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_reloadServer = nullptr;
    QPushButton *m_ownCopy = nullptr;
    QPushButton *m_retrySave = nullptr;
    QWidget *m_panelHolder = nullptr;
    OfferCataloguePanel *m_cataloguePanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    OfferHeaderPanel *m_header = nullptr;
    OfferRowList *m_rows = nullptr;
    QLabel *m_net = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_positions = nullptr;
    QPushButton *m_handoff = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_finalize = nullptr;
};
