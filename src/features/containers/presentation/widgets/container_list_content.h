#pragma once
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QWidget>

class CardListView;
class EmptyPanel;
class QStackedWidget;
struct CardSpec;

// The card the list shows for one container.
CardSpec containerCard(const ContainerModel &container);

// The given containers as cards, or "Keine Container vorhanden". Reads nothing; a tap asks the
// page to open the container.
class ContainerListContent : public QWidget
{
    Q_OBJECT
public:
    explicit ContainerListContent(QWidget *parent = nullptr);

    void setContainers(const QList<ContainerModel> &containers);
    const QList<ContainerModel> &containers() const { return m_containers; }
    CardListView *listView() const { return m_list; }
    bool showsEmpty() const;

Q_SIGNALS:
    void containerTapped(const ContainerModel &container);

private:
    QList<ContainerModel> m_containers;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
};
