#pragma once
#include "features/containers/data/models/container_model.h"
#include "features/shared/presentation/stock_map_view.h"

// The container stock on a map (the box symbol on its markers). Reads nothing itself.
class ContainerMapContent : public StockMapView
{
    Q_OBJECT
public:
    explicit ContainerMapContent(MapSettings settings, QWidget *parent = nullptr);

    void setContainers(const QList<ContainerModel> &containers) { setItems(containers); }
};
