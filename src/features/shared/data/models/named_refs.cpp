/*
 * Reads id-and-name references from records; a site's name comes from its nickname field.
 */
#include "features/shared/data/models/named_refs.h"

using namespace Qt::StringLiterals;

PersonRef PersonRef::fromRecord(const pb::RecordModel &record)
{
    return {record.id(), record.getString(u"name"_s)};
}

SiteRef SiteRef::fromRecord(const pb::RecordModel &record)
{
    return {record.id(), record.getString(u"nickname"_s)};
}
