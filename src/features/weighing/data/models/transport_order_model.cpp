/*
 * Copies the named fields of a transport order record into plain strings and keeps the whole
 * record beside them.
 */
#include "features/weighing/data/models/transport_order_model.h"

using namespace Qt::StringLiterals;

TransportOrderModel TransportOrderModel::fromRecord(const pb::RecordModel &record)
{
    TransportOrderModel order;
    order.id = record.getString(u"id"_s);
    order.externalNumber = record.getString(u"external_number"_s);
    order.client = record.getString(u"client"_s);
    order.clientName = record.getString(u"client_name"_s);
    order.address = record.getString(u"address"_s);
    order.containerDescription = record.getString(u"container_description"_s);
    order.vehicleName = record.getString(u"vehicle_name"_s);
    order.services = record.getString(u"services"_s);
    // This is the full data, so it repeats the fields above. Equality compares it too: two orders
    // that differ only in a field not copied are unequal.
    order.values = record.data();
    return order;
}
