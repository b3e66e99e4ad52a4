/*
 * Holds the decisions and text conversions behind a weighing visit: which step applies, whether a
 * record has changed, what a typed plate or search text matches, and how notes and weights are
 * written. The functions keep no state and work from their arguments, apart from the request id,
 * which is random. Plates are compared by WeighingCalculation::plateKey, so spacing, hyphens and
 * case make no difference.
 */
#include "features/weighing/domain/weighing_visit_rules.h"

#include "core/utils/number_format.h"
#include "core/utils/random_id.h"
#include "features/weighing/domain/weighing_calculation.h"

#include <QJsonArray>
#include <set>

using namespace Qt::StringLiterals;

namespace weighingflow
{

int stepFor(const std::optional<WeighingRecordModel> &current, bool hasReceipt)
{
    // The receipt is tested first, so it decides the step even when there is no current record or
    // the record is still weighed in.
    if (hasReceipt)
        return 3;
    if (!current)
        return 0;
    return current->status == WeighingStatus::weighedIn ? 1 : 2;
}

QString syncKey(const WeighingRecordModel &record)
{
    // Converting to UTC gives one instant the same key whatever time zone the record's time
    // carries.
    return record.id + u':' + record.updated.toUTC().toString(Qt::ISODateWithMs) + u':' +
           QString::number(record.revision);
}

std::optional<double> number(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    return parseDecimal(plain);
}

QStringList plateSuggestions(const QList<NumberPlateModel> &plates, const QString &text)
{
    // A text without letters or digits has an empty key, which every key contains, so the first 30
    // plates are offered.
    const QString key = WeighingCalculation::plateKey(text);
    QStringList shown;
    for (const auto &plate : plates) {
        if (shown.size() >= 30)
            break;
        if (WeighingCalculation::plateKey(plate.numberPlate).contains(key))
            shown.append(plate.numberPlate);
    }
    return shown;
}

PlateChoice choosePlate(const QList<NumberPlateModel> &plates, const QString &text)
{
    const QString key = WeighingCalculation::plateKey(text);
    QList<NumberPlateModel> matching;
    for (const auto &plate : plates)
        if (WeighingCalculation::plateKey(plate.numberPlate) == key)
            matching.append(plate);
    // The set merges repeats: three entries of one plate with the same client still name that
    // client, while two different clients leave the choice empty. The site is stricter: with two
    // matching entries none is taken, even if both name the same one.
    std::set<QString> clients;
    for (const auto &plate : matching)
        if (plate.client && !plate.client->isEmpty())
            clients.insert(*plate.client);
    PlateChoice choice;
    if (clients.size() == 1)
        choice.client = *clients.begin();
    if (matching.size() == 1 && matching.front().constructionSite &&
        !matching.front().constructionSite->isEmpty())
        choice.site = matching.front().constructionSite;
    return choice;
}

QString weighInNotes(const std::optional<QString> &importOrderNumber, const QString &remark)
{
    QStringList parts;
    if (importOrderNumber && !importOrderNumber->isEmpty())
        parts.append(u"Importauftrag "_s + *importOrderNumber);
    if (!remark.trimmed().isEmpty())
        parts.append(remark.trimmed());
    return parts.join(u'\n');
}

namespace
{
// Walks nested objects and arrays down to their single values and appends each as text. Key names
// are left out, and a null adds nothing.
void collectValues(const QJsonValue &value, QStringList &out)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectValues(it.value(), out);
    } else if (value.isArray()) {
        for (const auto &item : value.toArray())
            collectValues(item, out);
    } else if (value.isString()) {
        out.append(value.toString());
    } else if (value.isDouble()) {
        out.append(QString::number(value.toDouble()));
    } else if (value.isBool()) {
        out.append(value.toBool() ? u"true"_s : u"false"_s);
    }
}
} // namespace

bool transportOrderMatches(const QJsonObject &order, const QString &query)
{
    // Only the case is folded; blanks in the query count, so a query of one blank is not treated
    // as empty.
    const QString needle = query.toLower();
    if (needle.isEmpty())
        return true;
    QStringList values;
    collectValues(order, values);
    // One text of the values, so a query across two neighbouring values still matches.
    return values.join(u' ').toLower().contains(needle);
}

QString commaTonnes(double tonnes)
{
    return QString::number(tonnes, 'f', 3).replace(u'.', u',');
}

QString newRequestId()
{
    return randomString(24, u"abcdefghijklmnopqrstuvwxyz0123456789"_s);
}

} // namespace weighingflow
