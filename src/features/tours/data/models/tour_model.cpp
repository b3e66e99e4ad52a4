/*
 * Turns tour and stop records into plain values and builds the JSON bodies that write them back.
 * Reading starts with the stops: a caller converts them with TourStepModel::fromRecord and hands
 * the list to TourModel::fromRecord, which does not look for them itself. Writing has two kinds of
 * body: full ones from toJson and the forms, and narrow ones for a booking change or a tick that
 * carry just the keys meant to change. Nothing here keeps state between calls.
 */
#include "features/tours/data/models/tour_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// No estimate is written as 0, which the reader takes back as none.
double hoursOrZero(const std::optional<double> &hours)
{
    return hours.value_or(0);
}

} // namespace

TourStepModel TourStepModel::fromRecord(const pb::RecordModel &record)
{
    TourStepModel s;
    s.id = record.id();
    s.tourId = record.getString(u"tour"_s);
    s.siteId = record.getString(u"site"_s);
    // The site id above is filled with or without the expansion, so a stop read bare can still be
    // written back by toJson.
    if (const auto site = record.expandedOne(u"site"_s)) {
        s.siteName = site->getString(u"nickname"_s);
        s.siteCity = site->getString(u"city"_s);
        s.sitePostalCode = site->getString(u"postal_code"_s);
        s.siteOrtsteil = site->getString(u"ortsteil"_s);
        s.siteLatitude = site->getDouble(u"latitude"_s);
        s.siteLongitude = site->getDouble(u"longitude"_s);
    }
    s.action = fromString<TourStepAction>(record.getString(u"action"_s));
    s.containerId = record.getString(u"container"_s);
    if (const auto container = record.expandedOne(u"container"_s)) {
        s.containerIdentifier = container->getString(u"identifier"_s);
        s.containerType = record_read::enumeration<ContainerStructureType>(*container, u"container_type"_s);
    }
    s.orderIndex = record.getInt(u"order_index"_s);
    s.completed = record.getBool(u"completed"_s);
    // 0.5 is kept as 0.5, while 0 stays absent and hoursOrZero writes it as 0 again, so reading
    // and saving agree.
    if (const double hours = record.getDouble(u"estimated_hours"_s); hours > 0)
        s.estimatedHours = hours;
    s.bookingId = record.getString(u"booking"_s);
    s.created = safeParseDate(record.created());
    s.updated = safeParseDate(record.updated());
    return s;
}

QJsonObject TourStepModel::toJson() const
{
    // A stop without a container sends an empty text here, where the form and booking bodies send
    // null.
    return QJsonObject{
        {u"tour"_s, tourId},
        {u"site"_s, siteId},
        {u"action"_s, wireString(action)},
        {u"container"_s, containerId},
        {u"order_index"_s, orderIndex},
        {u"completed"_s, completed},
        {u"estimated_hours"_s, hoursOrZero(estimatedHours)},
    };
}

QString TourStepModel::actionDescription() const
{
    const QString container = containerIdentifier.value_or(u"Container"_s);
    const QString site = siteName.value_or(u"Baustelle"_s);
    if (action == TourStepAction::containerHolen)
        return container + u" von "_s + site + u" holen"_s;
    // Every action but containerHolen ends up here, so a new enum value would read as a delivery
    // until it gets its own branch.
    return container + u" zu "_s + site + u" bringen"_s;
}

bool TourStepModel::hasPricingData() const
{
    // Both checks on the postal code are needed: it is absent without an expanded site, but empty
    // when the expanded site has none.
    return sitePostalCode && !sitePostalCode->isEmpty() && containerType.has_value();
}

TourModel TourModel::fromRecord(const pb::RecordModel &record, QList<TourStepModel> steps)
{
    TourModel t;
    t.id = record.id();
    t.vehicleId = record.getString(u"vehicle"_s);
    if (const auto vehicle = record.expandedOne(u"vehicle"_s))
        t.vehicle = VehicleModel::fromRecord(*vehicle);
    t.date = parseCalendarDate(record.getString(u"date"_s)).value_or(QDate::currentDate());
    t.status = fromString<TourStatus>(record.getString(u"status"_s));
    t.notes = record.getString(u"notes"_s);
    // The list is taken over as given, neither sorted by orderIndex nor checked against this
    // tour's id; the caller settles both.
    t.steps = std::move(steps);
    t.created = safeParseDate(record.created());
    t.updated = safeParseDate(record.updated());
    return t;
}

QJsonObject TourModel::toJson() const
{
    return QJsonObject{
        {u"vehicle"_s, vehicleId},
        {u"date"_s, toIsoDate(date)},
        {u"status"_s, wireString(status)},
        {u"notes"_s, notes},
    };
}

int TourModel::completedStepsCount() const
{
    return int(
        std::count_if(steps.cbegin(), steps.cend(), [](const TourStepModel &s) { return s.completed; }));
}

double TourModel::progress() const
{
    // Without this, 0.0 / 0.0 below would give NaN.
    if (steps.isEmpty())
        return 0;
    // Converted before dividing: 1 of 4 stops gives 0.25, where whole numbers would give 0.
    return double(completedStepsCount()) / double(steps.size());
}

QJsonObject tourFormBody(const TourFormValues &values)
{
    return QJsonObject{
        {u"vehicle"_s, values.vehicleId},
        {u"date"_s, toIsoDate(values.date)},
        {u"status"_s, wireString(values.status)},
        {u"notes"_s, record_write::orNull(values.notes)},
    };
}

QJsonObject tourStepFormBody(const QString &tourId, int orderIndex, const TourStepFormValues &values)
{
    // Tested first because the value is dereferenced below, which an absent one does not allow.
    const bool hasContainer = values.containerId && !values.containerId->isEmpty();
    return QJsonObject{
        {u"tour"_s, tourId},
        {u"site"_s, values.siteId},
        {u"action"_s, wireString(values.action)},
        {u"container"_s, hasContainer ? QJsonValue(*values.containerId) : QJsonValue(QJsonValue::Null)},
        {u"order_index"_s, orderIndex},
        {u"completed"_s, values.completed},
        {u"estimated_hours"_s, hoursOrZero(values.estimatedHours)},
    };
}

QJsonObject bookingStepCreateBody(const QString &tourId, int orderIndex, const BookingStop &stop)
{
    // The values are filled by position, so they must follow the field order of
    // TourStepFormValues. An empty container id arrives as a present but empty optional, which the
    // form body turns into null.
    QJsonObject body =
        tourStepFormBody(tourId, orderIndex,
                         TourStepFormValues{stop.siteId, stop.action, stop.containerId, false, std::nullopt});
    body.insert(u"booking"_s, stop.bookingId);
    return body;
}

QJsonObject bookingStepUpdateBody(const BookingStop &stop, const std::optional<QString> &tourId,
                                  int orderIndex)
{
    // Not built on tourStepFormBody, whose completed and estimated_hours keys would overwrite what
    // was entered since the stop was filed.
    QJsonObject body{
        {u"site"_s, stop.siteId},
        {u"action"_s, wireString(stop.action)},
        {u"container"_s,
         stop.containerId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(stop.containerId)},
        {u"booking"_s, stop.bookingId},
    };
    // Tour and place travel together; without a tour, orderIndex is ignored, and with one, leaving
    // it out puts the stop at 0.
    if (tourId) {
        body.insert(u"tour"_s, *tourId);
        body.insert(u"order_index"_s, orderIndex);
    }
    return body;
}

QJsonObject tourStepCompletionBody(bool completed)
{
    return QJsonObject{{u"completed"_s, completed}};
}
