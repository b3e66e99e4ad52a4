#pragma once
#include "features/containers/data/models/container_model.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppBar;
class CardListView;
class ContainerListCubit;
class QToolButton;
class Router;

// The page at /containers/:id: the container it was handed, where it stands, and the quick
// actions. The container is never read again. Moving and deleting go through the page's own
// list holder and wait for the server; on success the page closes with true.
class ContainerDetailPage : public QWidget
{
    Q_OBJECT
public:
    ContainerDetailPage(ContainerModel container, std::shared_ptr<ContainerListCubit> cubit, Router &router,
                        QWidget *parent = nullptr);

    const ContainerModel &container() const { return m_container; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    // Null when the container is at the home yard.
    QPushButton *homeButton() const { return m_home; }
    QPushButton *siteButton() const { return m_toSite; }
    CardListView *locationCard() const { return m_location; }
    // The chips under the header, in order, and the location card's title and subtitle.
    QStringList chipTexts() const;
    QString locationTitle() const;
    QString locationSubtitle() const;

private:
    void openEdit();
    void openSite();
    void setBusy(bool busy);
    QCoro::Task<> moveHome();
    QCoro::Task<> confirmAndDelete();
    // Waits for the write: a refusal shows the server's text and the page stays; a success shows
    // doneText and closes the page with true.
    QCoro::Task<> finishWrite(QCoro::Task<std::optional<QString>> write, QString doneText);

    ContainerModel m_container;
    std::shared_ptr<ContainerListCubit> m_cubit;
    Router &m_router;
    AppBar *m_bar;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QPushButton *m_home = nullptr;
    QPushButton *m_toSite;
    CardListView *m_location;
    QWidget *m_chips;
    bool m_busy = false;
};
