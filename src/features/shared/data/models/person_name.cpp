/*
 * Reads a person's id and name from a user record.
 */
#include "features/shared/data/models/person_name.h"

using namespace Qt::StringLiterals;

PersonName PersonName::fromRecord(const pb::RecordModel &record)
{
    return {record.id(), record.getString(u"name"_s)};
}
