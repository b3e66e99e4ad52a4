/*
 * Converts container bookings between database records, the model and JSON request bodies.
 * fromRecord reads a record with its expanded relations. toJson goes the other way: it builds the
 * form body, then replaces the times and adds the fields that a form does not carry. The create
 * body is that same form body with a status set, while the accept, decline and site bodies hold
 * just the fields they change.
 */
#include "features/container_bookings/data/models/container_booking_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/pocketbase/related_models.h"
#include "core/utils/date_utils.h"
#include "features/shared/data/models/delivery_place.h"
#include "features/shared/data/models/linked_offers.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// Text that cannot be read as a date gives today instead of an error, so a booking read from a
// record has a start and an end in every case.
QDate calendarDateOrToday(const QString &text)
{
    // today only when needed: asking the clock costs more than reading the date
    const auto date = parseCalendarDate(text);
    return date ? *date : QDate::currentDate();
}

// An expanded record that many bookings of one list share, read once per list with `related`.
template <class Model>
SharedOptional<Model> sharedRelated(const pb::RecordModel &record, pb::RelatedModels *related)
{
    const auto read = [](const pb::RecordModel &r) { return SharedOptional<Model>(Model::fromRecord(r)); };
    // With a RelatedModels the read goes through it, and the lambda tells it how to build the
    // model. A null pointer is allowed and builds a separate model on each call.
    return related ? related->read<SharedOptional<Model>>(record, read) : read(record);
}

// An unset id and an empty one are both written as null, so that "no relation" has a single form
// in the body.
QJsonValue idOrNull(const std::optional<QString> &id)
{
    return id && !id->isEmpty() ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

// An invalid QTime counts as no time. Seconds are dropped: 07:05:30 is written as 07:05.
QJsonValue timeOrNull(const std::optional<QTime> &time)
{
    return time && time->isValid() ? QJsonValue(time->toString(u"HH:mm"_s)) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Ids are read from the record itself, but a related model is filled only if the record was loaded
// with that relation expanded. A booking can therefore have a clientId and no client, and readers
// must check the model before using it.
ContainerBookingModel ContainerBookingModel::fromRecord(const pb::RecordModel &record,
                                                        pb::RelatedModels *related)
{
    ContainerBookingModel b;
    b.id = record.id();
    b.clientId = record.getString(u"client"_s);
    if (const auto client = record.expandedOne(u"client"_s))
        b.client = sharedRelated<ClientModel>(*client, related);
    b.constructionSiteId = record.getString(u"construction_site"_s);
    if (const auto site = record.expandedOne(u"construction_site"_s))
        b.constructionSite = sharedRelated<ConstructionSiteModel>(*site, related);
    b.requestedContainerType =
        fromString<ContainerStructureType>(record.getString(u"requested_container_type"_s));
    b.wasteType = fromString<WasteType>(record.getString(u"waste_type"_s));
    b.transportAction = fromString<ContainerTransportAction>(record.getString(u"transport_action"_s));
    b.assignedContainerId = record.getString(u"assigned_container"_s);
    if (const auto container = record.expandedOne(u"assigned_container"_s))
        b.assignedContainer = sharedRelated<ContainerModel>(*container, related);
    b.vehicleId = record.getString(u"vehicle"_s);
    if (const auto vehicle = record.expandedOne(u"vehicle"_s))
        b.vehicle = sharedRelated<VehicleModel>(*vehicle, related);
    b.startDate = calendarDateOrToday(record.getString(u"start_date"_s));
    b.endDate = calendarDateOrToday(record.getString(u"end_date"_s));
    // The times stay text here, while the form values hold QTime. This lets toJson write them back
    // unchanged.
    b.preferredTimeStart = record_read::optionalText(record, u"preferred_time_start"_s);
    b.preferredTimeEnd = record_read::optionalText(record, u"preferred_time_end"_s);
    b.street = record.getString(u"street"_s);
    b.postalCode = record.getString(u"postal_code"_s);
    b.city = record.getString(u"city"_s);
    b.ortsteil = record.getString(u"ortsteil"_s);
    b.latitude = record.getDouble(u"latitude"_s);
    b.longitude = record.getDouble(u"longitude"_s);
    b.status = fromString<BookingStatus>(record.getString(u"status"_s));
    b.notes = record.getString(u"notes"_s);
    b.adminNotes = record.getString(u"admin_notes"_s);
    b.linkedOffers = linkedOffersOf(record, related);
    b.created = safeParseDate(record.created());
    b.updated = safeParseDate(record.updated());
    return b;
}

QJsonObject ContainerBookingModel::toJson() const
{
    // The two preferred times are left out because the form values need a QTime and the model
    // holds text. The inserts that follow replace whatever the form body wrote under those keys.
    QJsonObject json = containerBookingFormBody(ContainerBookingFormValues{
        .clientId = clientId,
        .constructionSiteId = constructionSiteId,
        .transportAction = transportAction,
        .requestedContainerType = requestedContainerType,
        .wasteType = wasteType,
        .startDate = startDate,
        .endDate = endDate,
        .vehicleId = vehicleId,
        .street = street,
        .postalCode = postalCode,
        .city = city,
        .ortsteil = ortsteil,
        .latitude = latitude,
        .longitude = longitude,
        .notes = notes,
        .adminNotes = adminNotes,
    });
    // the stored times as they stand, not as the form would reformat them
    json.insert(u"preferred_time_start"_s, record_write::orNull(preferredTimeStart));
    json.insert(u"preferred_time_end"_s, record_write::orNull(preferredTimeEnd));
    // The assigned container, the status and the linked offers are not part of the form body, so
    // they are added separately.
    json.insert(u"assigned_container"_s, idOrNull(assignedContainerId));
    json.insert(u"status"_s, wireString(status));
    QJsonArray offers;
    for (const auto &offer : linkedOffers)
        offers.append(offer.id);
    // Only the ids of the offers are written, not their contents. A booking without offers gives
    // an empty array, not null.
    json.insert(u"linked_offers"_s, offers);
    return json;
}

QString ContainerBookingModel::requestedContainerDescription() const
{
    return displayName(requestedContainerType) + u" ("_s + volumeDisplay(requestedContainerType) + u") - "_s +
           displayName(wasteType);
}

QString ContainerBookingModel::fullAddress() const
{
    return deliveryAddressLine(*this);
}

std::optional<QString> ContainerBookingModel::timeWindowDisplay() const
{
    if (!preferredTimeStart && !preferredTimeEnd)
        return std::nullopt;
    return preferredTimeStart.value_or(u"??"_s) + u" - "_s + preferredTimeEnd.value_or(u"??"_s);
}

// Counts the steps from start to end, not the days touched: 3 March to 5 March gives 2, and the
// same day gives 0. An end before the start gives a negative number.
int ContainerBookingModel::durationDays() const
{
    return int(startDate.daysTo(endDate));
}

bool ContainerBookingModel::hasInvoice() const
{
    return hasDocumentOf(linkedOffers, DocumentType::invoice);
}

bool ContainerBookingModel::hasQuotation() const
{
    return hasDocumentOf(linkedOffers, DocumentType::quotation);
}

// Each key is written even when its value is unset, with null for the optional ids and times. The
// client id is written as it is given.
QJsonObject containerBookingFormBody(const ContainerBookingFormValues &values)
{
    QJsonObject body{
        {u"client"_s, values.clientId},
        {u"construction_site"_s, idOrNull(values.constructionSiteId)},
        {u"transport_action"_s, wireString(values.transportAction)},
        {u"requested_container_type"_s, wireString(values.requestedContainerType)},
        {u"waste_type"_s, wireString(values.wasteType)},
        {u"start_date"_s, toIsoDate(values.startDate)},
        {u"end_date"_s, toIsoDate(values.endDate)},
        {u"preferred_time_start"_s, timeOrNull(values.preferredTimeStart)},
        {u"preferred_time_end"_s, timeOrNull(values.preferredTimeEnd)},
        {u"vehicle"_s, idOrNull(values.vehicleId)},
    };
    writeDeliveryPlace(body, values);
    return body;
}

// The form body is taken by value, so the caller's object stays as it was. insert replaces an
// existing status, so the result is pending whatever the body held before.
QJsonObject containerBookingCreateBody(QJsonObject formBody)
{
    formBody.insert(u"status"_s, wireString(BookingStatus::pending));
    return formBody;
}
// The status and the container travel in one body, so both change in the same request. The id is
// written as given, without turning an empty one into null, so a container must have been chosen
// before the call.
QJsonObject containerBookingAcceptBody(const QString &containerId)
{
    return QJsonObject{{u"status"_s, wireString(BookingStatus::accepted)},
                       {u"assigned_container"_s, containerId}};
}

// Carries the status alone; a container that is already assigned is not cleared by this body.
QJsonObject containerBookingDeclineBody()
{
    return QJsonObject{{u"status"_s, wireString(BookingStatus::declined)}};
}

// An empty id is not turned into null here as it is in the form body, so this serves to set a
// site, not to remove one.
QJsonObject containerBookingSiteBody(const QString &siteId)
{
    return QJsonObject{{u"construction_site"_s, siteId}};
}
