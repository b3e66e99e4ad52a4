#pragma once
#include "features/shared/data/models/client_model.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

class AppBar;
class CardListView;
class ErrorPanel;
class ClientDetailCubit;
class ClientListCubit;
class MapView;
class QToolButton;
class QVBoxLayout;
class Router;

// The page at /clients/:id: everything stored about the client it was handed, a small map of its
// position and its construction sites. Only the sites are loaded; the client itself is never read
// again. Deleting goes through a list cubit of the page's own, made when first needed.
class ClientDetailPage : public QWidget
{
    Q_OBJECT
public:
    using ListCubitSource = std::function<std::shared_ptr<ClientListCubit>()>;

    ClientDetailPage(ClientModel client, std::shared_ptr<ClientDetailCubit> detailCubit,
                     ListCubitSource listCubit, Router &router, QWidget *parent = nullptr);

    const ClientModel &client() const { return m_client; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    MapView *mapView() const { return m_map; }
    // The site cards while the sites are shown, else null.
    CardListView *sitesView() const { return m_sitesView; }
    // The sites section's error face while the sites could not be read, else null.
    ErrorPanel *sitesError() const { return m_sitesError; }

    // What a reader sees: the section headings in order, the value of the row with that label
    // (empty when there is no such row), and the muted texts that stand for a section without rows.
    QStringList headings() const;
    QString rowValue(const QString &label) const;
    bool hasRow(const QString &label) const;
    QStringList emptyTexts() const;
    // The text of the sites section under its heading (progress, error, "Keine Baustellen vorhanden").
    QString sitesText() const;

private:
    void buildSections(QVBoxLayout *column);
    void renderSites();
    void reloadSites();
    void openSite(int row);
    void openNewSite();
    void openEdit();
    void askDelete();
    // Asks, then waits for the server; the page may be closed meanwhile.
    QCoro::Task<> confirmAndDelete();

    ClientModel m_client;
    std::shared_ptr<ClientDetailCubit> m_detail;
    ListCubitSource m_listSource;
    Router &m_router;
    AppBar *m_bar;
    QToolButton *m_edit;
    QToolButton *m_delete;
    MapView *m_map;
    QWidget *m_sitesBox;
    QVBoxLayout *m_sitesLayout;
    CardListView *m_sitesView = nullptr;
    ErrorPanel *m_sitesError = nullptr;
    bool m_deleting = false;
};
