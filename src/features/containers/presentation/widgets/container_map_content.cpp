/*
 * Hands the map settings and the inventory_2 symbol on to StockMapView.
 */
#include "features/containers/presentation/widgets/container_map_content.h"

ContainerMapContent::ContainerMapContent(MapSettings settings, QWidget *parent)
    : StockMapView(std::move(settings), QStringLiteral("inventory_2"), parent)
{
}
