#pragma once
#include "core/pocketbase/record_model.h"

#include <QJsonObject>
#include <QString>

// An order taken over from the former transport system (legacy_transport_orders), offered at a
// weigh-in to fill client, address and remark. Read only.
struct TransportOrderModel {
    QString id;
    QString externalNumber;
    QString client; // id of the client it names; empty: none
    QString clientName;
    QString address;
    QString containerDescription;
    QString vehicleName;
    QString services;
    QJsonObject values; // the whole record, for the search over every value

    static TransportOrderModel fromRecord(const pb::RecordModel &record);

    bool operator==(const TransportOrderModel &) const = default;
};
