/*
 * Maps an address between a record and a JSON body under the same key names, and writes it as one
 * line of text. The text is built in steps by joined(): first street with number, then the place,
 * then both together.
 */
#include "features/shared/data/models/address.h"

#include "core/pocketbase/record_fields.h"

using namespace Qt::StringLiterals;
using record_read::optionalText;
using record_write::orNull;

Address Address::fromRecord(const pb::RecordModel &r)
{
    return Address{
        .street = r.getString(u"street"_s),
        .houseNumber = optionalText(r, u"house_number"_s),
        .postalCode = r.getString(u"postal_code"_s),
        .city = r.getString(u"city"_s),
        .ortsteil = r.getString(u"ortsteil"_s),
        .latitude = r.getDouble(u"latitude"_s),
        .longitude = r.getDouble(u"longitude"_s),
        .country = optionalText(r, u"country"_s),
        .bundesland = optionalText(r, u"bundesland"_s),
        .regierungsbezirk = optionalText(r, u"regierungsbezirk"_s),
        .kreis = optionalText(r, u"kreis"_s),
    };
}

// Sets only its own keys and leaves the others in the body alone. A field added to fromRecord()
// has to be added here too, or it is read but not sent.
void Address::writeTo(QJsonObject &body) const
{
    body.insert(u"street"_s, street);
    body.insert(u"house_number"_s, orNull(houseNumber));
    body.insert(u"postal_code"_s, postalCode);
    body.insert(u"city"_s, city);
    body.insert(u"ortsteil"_s, ortsteil);
    body.insert(u"latitude"_s, latitude);
    body.insert(u"longitude"_s, longitude);
    body.insert(u"country"_s, orNull(country));
    body.insert(u"bundesland"_s, orNull(bundesland));
    body.insert(u"regierungsbezirk"_s, orNull(regierungsbezirk));
    body.insert(u"kreis"_s, orNull(kreis));
}

namespace
{
bool hasText(const QString &part)
{
    return !part.trimmed().isEmpty();
}

QString joined(std::initializer_list<const QString *> parts, QStringView separator)
{
    QString text;
    for (const QString *part : parts) {
        if (!hasText(*part))
            continue;
        // Written only once something precedes it, so skipped parts leave no separator at either
        // end or doubled in between.
        if (!text.isEmpty())
            text += separator;
        text += *part;
    }
    return text;
}
} // namespace

QString joinAddress(const QString &street, const QString &postalCode, const QString &ortsteil,
                    const QString &city)
{
    // An entirely blank place comes back empty and so drops out of the second join together with
    // its comma.
    const QString place = joined({&postalCode, &ortsteil, &city}, u" ");
    return joined({&street, &place}, u", ");
}

QString Address::fullAddress() const
{
    // A number without a street still shows: "", "5", "P", "C" gives "5, P C".
    const QString number = houseNumber.value_or(QString());
    return joinAddress(joined({&street, &number}, u" "), postalCode, ortsteil, city);
}
