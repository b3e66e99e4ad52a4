/*
 * Converts rentals between server records, model values and JSON request bodies, and derives days,
 * cost and address from a model. fromRecord builds the model, and toJson writes it back with
 * related records reduced to ids. The form path is separate: equipmentRentalFormBody makes the
 * body for an update, and equipmentRentalCreateBody adds the status to it for a new rental. Status
 * changes use the small body of rentalStatusBody.
 */
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"
#include "features/shared/data/models/delivery_place.h"
#include "features/shared/data/models/linked_offers.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The fallback moves with the day of reading: a record that starts on the 10th and has a blank end
// lasts 2 days when read on the 12th and 3 when read on the 13th.
QDate calendarDate(const pb::RecordModel &record, const QString &key)
{
    return parseCalendarDate(record.getString(key)).value_or(QDate::currentDate());
}

} // namespace

EquipmentRentalModel EquipmentRentalModel::fromRecord(const pb::RecordModel &record)
{
    EquipmentRentalModel r;
    r.id = record.id();
    // The id is read separately from the expanded record, so it is known even when client stays
    // unset; equipment and site follow the same pattern.
    r.clientId = record.getString(u"client"_s);
    if (const auto client = record.expandedOne(u"client"_s))
        r.client = ClientModel::fromRecord(*client);
    r.equipmentId = record.getString(u"equipment"_s);
    if (const auto equipment = record.expandedOne(u"equipment"_s))
        r.equipment = EquipmentModel::fromRecord(*equipment);
    r.requestedCategory = fromString<EquipmentCategory>(record.getString(u"requested_category"_s));
    r.constructionSiteId = record.getString(u"construction_site"_s);
    if (const auto site = record.expandedOne(u"construction_site"_s))
        r.constructionSite = ConstructionSiteModel::fromRecord(*site);
    r.startDate = calendarDate(record, u"start_date"_s);
    r.endDate = calendarDate(record, u"end_date"_s);
    r.dailyRate = record_read::amount(record, u"daily_rate"_s);
    r.street = record.getString(u"street"_s);
    r.postalCode = record.getString(u"postal_code"_s);
    r.city = record.getString(u"city"_s);
    r.ortsteil = record.getString(u"ortsteil"_s);
    r.latitude = record.getDouble(u"latitude"_s);
    r.longitude = record.getDouble(u"longitude"_s);
    r.status = fromString<RentalStatus>(record.getString(u"status"_s));
    r.notes = record.getString(u"notes"_s);
    r.adminNotes = record.getString(u"admin_notes"_s);
    r.linkedOffers = linkedOffersOf(record);
    r.created = safeParseDate(record.created());
    r.updated = safeParseDate(record.updated());
    return r;
}

QJsonObject EquipmentRentalModel::toJson() const
{
    // The ids come from the models in linkedOffers, so a rental read without its linked documents
    // gives an empty array here.
    QJsonArray offerIds;
    for (const auto &offer : linkedOffers)
        offerIds.append(offer.id);
    return QJsonObject{
        {u"client"_s, clientId},
        {u"equipment"_s, equipmentId},
        {u"requested_category"_s, wireString(requestedCategory)},
        {u"construction_site"_s, constructionSiteId},
        {u"start_date"_s, toIsoDate(startDate)},
        {u"end_date"_s, toIsoDate(endDate)},
        {u"daily_rate"_s, dailyRate.value_or(0)},
        {u"street"_s, street},
        {u"postal_code"_s, postalCode},
        {u"city"_s, city},
        {u"ortsteil"_s, ortsteil},
        {u"latitude"_s, latitude},
        {u"longitude"_s, longitude},
        {u"status"_s, wireString(status)},
        {u"notes"_s, notes},
        {u"admin_notes"_s, adminNotes},
        {u"linked_offers"_s, offerIds},
    };
}

int EquipmentRentalModel::durationDays() const
{
    if (!startDate.isValid() || !endDate.isValid())
        return 0;
    // From the 5th to the 2nd daysTo gives -3, which becomes 0; start and end on the same day also
    // give 0.
    return static_cast<int>(std::max<qint64>(0, startDate.daysTo(endDate)));
}

std::optional<double> EquipmentRentalModel::totalCost() const
{
    if (!dailyRate)
        return std::nullopt;
    // At a rate of 80, the 1st to the 3rd costs 160. A rental of 0 days with a rate costs 0, which
    // is different from the absent result without a rate.
    return *dailyRate * durationDays();
}

QString EquipmentRentalModel::fullAddress() const
{
    return deliveryAddressLine(*this);
}

bool EquipmentRentalModel::hasInvoice() const
{
    return hasDocumentOf(linkedOffers, DocumentType::invoice);
}

bool EquipmentRentalModel::hasQuotation() const
{
    return hasDocumentOf(linkedOffers, DocumentType::quotation);
}

QJsonObject equipmentRentalFormBody(const EquipmentRentalFormValues &values)
{
    // An unset site is sent as null instead of being left out, so an update can clear a site
    // stored earlier.
    QJsonObject body{
        {u"client"_s, values.clientId},
        {u"construction_site"_s, record_write::orNull(values.constructionSiteId)},
        {u"requested_category"_s, wireString(values.requestedCategory)},
        {u"start_date"_s, toIsoDate(values.startDate)},
        {u"end_date"_s, toIsoDate(values.endDate)},
        {u"daily_rate"_s, values.dailyRate},
    };
    // Adds the eight form keys not set above: the address, the coordinates and both notes.
    writeDeliveryPlace(body, values);
    return body;
}

QJsonObject equipmentRentalCreateBody(QJsonObject formBody)
{
    // insert replaces a value already stored under the key, so a status in the given body cannot
    // survive.
    formBody.insert(u"status"_s, wireString(RentalStatus::pending));
    return formBody;
}

QJsonObject rentalStatusBody(RentalStatus status, const std::optional<QString> &equipmentId)
{
    QJsonObject body{{u"status"_s, wireString(status)}};
    // Without an id the key is left out entirely, so rejecting, activating or completing a rental
    // does not touch the equipment assigned to it.
    if (equipmentId)
        body.insert(u"equipment"_s, *equipmentId);
    return body;
}
