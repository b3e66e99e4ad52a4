/*
 * Translates equipment between stored records, the model and JSON bodies. fromRecord reads a
 * record field by field, while toJson and equipmentFormBody write the same eleven keys from a
 * model and from the form's values. The two bodies differ for an absent site or note: toJson
 * writes the empty string, the form body goes through record_write::orNull. The id, the timestamps
 * and the expanded site are read but never written.
 */
#include "features/equipment/data/models/equipment_model.h"

#include "core/pocketbase/record_fields.h"
#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;

namespace
{

// Keeps only the calendar day, taken in the moment's own time zone; the time of day is lost.
QJsonValue dateOrNull(const std::optional<QDateTime> &moment)
{
    return moment ? QJsonValue(toIsoDate(moment->date())) : QJsonValue(QJsonValue::Null);
}

} // namespace

EquipmentModel EquipmentModel::fromRecord(const pb::RecordModel &record)
{
    EquipmentModel e;
    e.id = record.id();
    e.name = record.getString(u"name"_s);
    e.category = fromString<EquipmentCategory>(record.getString(u"category"_s));
    e.identifier = record.getString(u"identifier"_s);
    e.status = fromString<EquipmentStatus>(record.getString(u"status"_s));
    e.isRentable = record.getBool(u"is_rentable"_s);
    e.dailyRentalRate = record_read::amount(record, u"daily_rental_rate"_s);
    e.currentSiteId = record.getString(u"current_site"_s);
    // The id above is set either way, so an id without its site is a normal result of a read that
    // expanded nothing.
    if (const auto site = record.expandedOne(u"current_site"_s))
        e.currentSite = ConstructionSiteModel::fromRecord(*site);
    e.isAtHomebase = record.getBool(u"is_at_homebase"_s);
    e.assignmentStart = record_read::date(record, u"assignment_start"_s);
    e.assignmentEnd = record_read::date(record, u"assignment_end"_s);
    e.notes = record.getString(u"notes"_s);
    e.created = safeParseDate(record.created());
    e.updated = safeParseDate(record.updated());
    return e;
}

QJsonObject EquipmentModel::toJson() const
{
    return QJsonObject{
        {u"name"_s, name},
        {u"category"_s, wireString(category)},
        {u"identifier"_s, identifier},
        {u"status"_s, wireString(status)},
        {u"is_rentable"_s, isRentable},
        {u"daily_rental_rate"_s, dailyRentalRate.value_or(0)},
        {u"current_site"_s, currentSiteId},
        {u"is_at_homebase"_s, isAtHomebase},
        {u"assignment_start"_s, dateOrNull(assignmentStart)},
        {u"assignment_end"_s, dateOrNull(assignmentEnd)},
        {u"notes"_s, notes},
    };
}

QJsonObject equipmentFormBody(const EquipmentFormValues &values)
{
    // An absent day is written as null rather than left out, because an update leaves the stored
    // value of a missing key as it was.
    const auto day = [](const std::optional<QDate> &date) {
        return date ? QJsonValue(toIsoDate(*date)) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {u"name"_s, values.name},
        {u"identifier"_s, values.identifier},
        {u"category"_s, wireString(values.category)},
        {u"status"_s, wireString(values.status)},
        {u"is_rentable"_s, values.isRentable},
        {u"daily_rental_rate"_s, values.dailyRentalRate},
        {u"is_at_homebase"_s, values.isAtHomebase},
        {u"current_site"_s, record_write::orNull(values.currentSiteId)},
        {u"assignment_start"_s, day(values.assignmentStart)},
        {u"assignment_end"_s, day(values.assignmentEnd)},
        {u"notes"_s, record_write::orNull(values.notes)},
    };
}
