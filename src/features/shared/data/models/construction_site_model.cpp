/*
 * Reads, writes and compares construction sites. toJson() copies the model into a
 * ConstructionSiteInput and passes it to constructionSiteBody(), the same function that builds
 * bodies from input values, so the key rules live in one place. Planned dates are held as
 * date-times but written as plain days, so their time of day does not survive a write.
 */
#include "features/shared/data/models/construction_site_model.h"

#include "core/utils/date_utils.h"

using namespace Qt::StringLiterals;
using namespace record_read;
using record_write::orNull;

namespace
{

// An empty text means no date was planned and gives an absent value, without being handed to the
// parser.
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
    if (a.has_value() != b.has_value())
        return false;
    // After the check above, an absent a means both are absent. QDateTime's == looks at the
    // instant alone, so 12:00 UTC equals 13:00 at +01:00; timeSpec() tells them apart.
    return !a || (*a == *b && a->timeSpec() == b->timeSpec());
}

// Three outcomes: a date is written, a cleared one goes as "", and otherwise the key is left out.
// A date wins over the cleared flag.
void putDate(QJsonObject &body, const QString &key, const std::optional<QDate> &date, bool cleared)
{
    if (date)
        body.insert(key, date->toString(u"yyyy-MM-dd"_s));
    else if (cleared)
        body.insert(key, QString());
}

} // namespace

ConstructionSiteModel ConstructionSiteModel::fromRecord(const pb::RecordModel &r)
{
    ConstructionSiteModel s;
    s.id = r.getString(u"id"_s);
    s.nickname = r.getString(u"nickname"_s);
    s.clientId = r.getString(u"client"_s);
    // clientId is set either way; client stays absent when the record brings no expansion. Of
    // several expanded records the first is taken.
    if (const auto clients = r.expandedList(u"client"_s); !clients.isEmpty())
        s.client = ClientModel::fromRecord(clients.first());
    static_cast<Address &>(s) = Address::fromRecord(r);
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

QJsonObject ConstructionSiteModel::toJson() const
{
    ConstructionSiteInput in;
    in.nickname = nickname;
    in.clientId = clientId;
    in.street = street;
    in.postalCode = postalCode;
    in.city = city;
    in.ortsteil = ortsteil;
    in.latitude = latitude;
    in.longitude = longitude;
    in.status = wireString(status);
    // The day is taken in the date-time's own zone. The cleared flags stay false, so an absent
    // date adds no key.
    if (plannedStart)
        in.plannedStart = plannedStart->date();
    if (plannedEnd)
        in.plannedEnd = plannedEnd->date();
    in.responsibleUserId = responsibleUserId;
    in.houseNumber = houseNumber;
    in.country = country;
    in.bundesland = bundesland;
    in.regierungsbezirk = regierungsbezirk;
    in.kreis = kreis;
    in.siteType = wireString(siteType);
    in.notes = notes;
    return constructionSiteBody(in, false);
}

QJsonObject constructionSiteBody(const ConstructionSiteInput &in, bool creating)
{
    QJsonValue siteType = orNull(in.siteType);
    if (creating && !in.siteType)
        siteType = u"baustelle"_s;
    QJsonObject body{
        {u"nickname"_s, in.nickname}, {u"client"_s, in.clientId},     {u"status"_s, in.status},
        {u"site_type"_s, siteType},   {u"notes"_s, orNull(in.notes)},
    };
    addressOf(in).writeTo(body);
    putDate(body, u"planned_start"_s, in.plannedStart, in.plannedStartCleared);
    putDate(body, u"planned_end"_s, in.plannedEnd, in.plannedEndCleared);
    // Left out rather than sent as null when absent, so the body says nothing about the
    // responsible user.
    if (in.responsibleUserId)
        body.insert(u"responsible_user"_s, *in.responsibleUserId);
    return body;
}

std::optional<int> ConstructionSiteModel::durationDays() const
{
    if (!plannedStart || !plannedEnd)
        return std::nullopt;
    // Negative when the end lies before the start.
    return wholeDaysBetween(*plannedStart, *plannedEnd);
}

// Written by hand because a defaulted comparison would ignore the zone kind of the planned dates.
// A new field must be added here, or a difference in it goes unnoticed. The cast selects the
// comparison of the Address part; without it this operator would call itself.
bool ConstructionSiteModel::operator==(const ConstructionSiteModel &o) const
{
    return static_cast<const Address &>(*this) == o && id == o.id && nickname == o.nickname &&
           clientId == o.clientId && client == o.client && sameMoment(plannedStart, o.plannedStart) &&
           sameMoment(plannedEnd, o.plannedEnd) && status == o.status && siteType == o.siteType &&
           responsibleUserId == o.responsibleUserId && responsibleUserName == o.responsibleUserName &&
           notes == o.notes && created == o.created && updated == o.updated;
}

int wholeDaysBetween(const QDateTime &from, const QDateTime &to)
{
    const qint64 ms = from.msecsTo(to);
    // 36 hours are 129,600,000 ms and give 1; minus 36 hours give -1, not -2.
    return static_cast<int>(ms / 86'400'000); // integer division cuts towards zero
}

QString plannedDateText(const QDateTime &moment)
{
    return moment.date().toString(u"yyyy-MM-dd"_s);
}
