/*
 * Keeps a users record's id and stored role, and tells an admin by exact match with the enum's
 * wire string.
 */
#include "features/auth/data/models/signed_in_account.h"

#include "core/constants/enums.h"

using namespace Qt::StringLiterals;

SignedInAccount SignedInAccount::fromRecord(const pb::RecordModel &record)
{
    return {record.id(), record.getString(u"role"_s)};
}

bool SignedInAccount::isAdmin() const
{
    return role == wireString(UserRole::admin);
}
