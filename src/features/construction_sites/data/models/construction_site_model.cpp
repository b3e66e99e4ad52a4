/*
 * Converts a construction site between a server record and the typed model, and holds its date
 * rules. fromRecord() reads a record, including the expanded client and responsible user when
 * present, and toJson() builds the body for a write. Planned dates are written as plain days
 * through plannedDateText(), and sameMoment() lets equality notice a difference in zone that could
 * change that day.
 */
#include "features/construction_sites/data/models/construction_site_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using namespace record_read;
using record_write::orNull;

namespace
{

// An empty text means that no date is planned and is not handed to the parser.
std::optional<QDateTime> plannedDate(const pb::RecordModel &record, const QString &key)
{
    const QString text = record.getString(key);
    if (text.isEmpty())
        return std::nullopt;
    return safeParseDate(text);
}

// Dates compare as instants together with their zone kind.
bool sameMoment(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // QDateTime's == compares the instant alone, so 22:30 UTC on 30 April equals 00:30 local time
    // on 1 May in a zone two hours ahead. plannedDateText() would give different days for the two,
    // so the time spec has to match as well. After the first check, an empty a means that both are
    // empty.
    if (a.has_value() != b.has_value())
        return false;
    return !a || (*a == *b && a->timeSpec() == b->timeSpec());
}

} // namespace

ConstructionSiteModel ConstructionSiteModel::fromRecord(const pb::RecordModel &r)
{
    ConstructionSiteModel s;
    s.id = r.getString(u"id"_s);
    s.nickname = r.getString(u"nickname"_s);
    s.clientId = r.getString(u"client"_s);
    // Expanded records are present only when the query asked for them. Without them clientId is
    // still filled, while client keeps its default value.
    if (const auto clients = r.expandedList(u"client"_s); !clients.isEmpty())
        s.client = ClientModel::fromRecord(clients.first());
    s.street = r.getString(u"street"_s);
    s.houseNumber = optionalText(r, u"house_number"_s);
    s.postalCode = r.getString(u"postal_code"_s);
    s.city = r.getString(u"city"_s);
    s.ortsteil = r.getString(u"ortsteil"_s);
    s.latitude = r.getDouble(u"latitude"_s);
    s.longitude = r.getDouble(u"longitude"_s);
    s.country = optionalText(r, u"country"_s);
    s.bundesland = optionalText(r, u"bundesland"_s);
    s.regierungsbezirk = optionalText(r, u"regierungsbezirk"_s);
    s.kreis = optionalText(r, u"kreis"_s);
    s.plannedStart = plannedDate(r, u"planned_start"_s);
    s.plannedEnd = plannedDate(r, u"planned_end"_s);
    s.status = fromString<ConstructionSiteStatus>(r.getString(u"status"_s));
    s.siteType = fromString<SiteType>(r.getString(u"site_type"_s));
    s.responsibleUserId = optionalText(r, u"responsible_user"_s);
    if (const auto users = r.expandedList(u"responsible_user"_s); !users.isEmpty())
        s.responsibleUserName = users.first().getString(u"name"_s);
    s.notes = r.getString(u"notes"_s);
    s.created = safeParseDate(r.getString(u"created"_s));
    s.updated = safeParseDate(r.getString(u"updated"_s));
    return s;
}

// Leaves out id, created and updated, and what was read from expanded records; the client and the
// responsible user are written as ids.
QJsonObject ConstructionSiteModel::toJson() const
{
    QJsonObject json{
        {u"nickname"_s, nickname},
        {u"client"_s, clientId},
        {u"street"_s, street},
        {u"house_number"_s, orNull(houseNumber)},
        {u"postal_code"_s, postalCode},
        {u"city"_s, city},
        {u"ortsteil"_s, ortsteil},
        {u"latitude"_s, latitude},
        {u"longitude"_s, longitude},
        {u"country"_s, orNull(country)},
        {u"bundesland"_s, orNull(bundesland)},
        {u"regierungsbezirk"_s, orNull(regierungsbezirk)},
        {u"kreis"_s, orNull(kreis)},
        {u"status"_s, wireString(status)},
        {u"site_type"_s, wireString(siteType)},
        {u"notes"_s, notes},
    };
    // Unlike the fields passed through orNull, an unset planned date or responsible user adds no
    // key to the body at all.
    if (plannedStart)
        json.insert(u"planned_start"_s, plannedDateText(*plannedStart));
    if (plannedEnd)
        json.insert(u"planned_end"_s, plannedDateText(*plannedEnd));
    if (responsibleUserId)
        json.insert(u"responsible_user"_s, *responsibleUserId);
    return json;
}

QString ConstructionSiteModel::fullAddress() const
{
    return joinFullAddress(street, houseNumber, postalCode, ortsteil, city);
}

// Gives no number unless both dates are set; an end at least a full day before the start gives a
// negative one.
std::optional<int> ConstructionSiteModel::durationDays() const
{
    if (!plannedStart || !plannedEnd)
        return std::nullopt;
    return wholeDaysBetween(*plannedStart, *plannedEnd);
}

// A new field has to be added here too, or two sites that differ in it alone would compare as
// equal.
bool ConstructionSiteModel::operator==(const ConstructionSiteModel &o) const
{
    return id == o.id && nickname == o.nickname && clientId == o.clientId && client == o.client &&
           street == o.street && houseNumber == o.houseNumber && postalCode == o.postalCode &&
           city == o.city && ortsteil == o.ortsteil && latitude == o.latitude && longitude == o.longitude &&
           country == o.country && bundesland == o.bundesland && regierungsbezirk == o.regierungsbezirk &&
           kreis == o.kreis && sameMoment(plannedStart, o.plannedStart) &&
           sameMoment(plannedEnd, o.plannedEnd) && status == o.status && siteType == o.siteType &&
           responsibleUserId == o.responsibleUserId && responsibleUserName == o.responsibleUserName &&
           notes == o.notes && created == o.created && updated == o.updated;
}

int wholeDaysBetween(const QDateTime &from, const QDateTime &to)
{
    // 36 hours give 1 and minus 36 hours give -1; anything shorter than a day gives 0. From 1 May
    // 00:00 to 3 May 00:00 in UTC the result is 2, so the end day itself is not counted.
    const qint64 ms = from.msecsTo(to);
    return static_cast<int>(ms / 86'400'000); // integer division cuts towards zero
}

// Takes the day in the moment's own zone, without converting it first.
QString plannedDateText(const QDateTime &moment)
{
    return moment.date().toString(u"yyyy-MM-dd"_s);
}
