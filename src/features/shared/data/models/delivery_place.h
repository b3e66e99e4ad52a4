#pragma once
#include "core/pocketbase/record_fields.h"
#include "features/shared/data/models/address.h"

#include <QJsonObject>
#include <QString>

// Where a booking's container or a rental's machine goes, with the two notes: the eight keys both
// write under the same names, from form values that carry the fields under the same names.
template <class Values> void writeDeliveryPlace(QJsonObject &body, const Values &v)
{
    using namespace Qt::StringLiterals;
    body.insert(u"street"_s, v.street);
    body.insert(u"postal_code"_s, v.postalCode);
    body.insert(u"city"_s, v.city);
    body.insert(u"ortsteil"_s, v.ortsteil);
    body.insert(u"latitude"_s, v.latitude);
    body.insert(u"longitude"_s, v.longitude);
    body.insert(u"notes"_s, record_write::orNull(v.notes));
    body.insert(u"admin_notes"_s, record_write::orNull(v.adminNotes));
}

// The place on one line, "S, P O C" (street, postal code, part of town, city), as a client's
// address is written without its house number: an empty part is left out with its separator.
template <class Place> QString deliveryAddressLine(const Place &p)
{
    return joinAddress(p.street, p.postalCode, p.ortsteil, p.city);
}
