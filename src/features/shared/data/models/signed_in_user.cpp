/*
 * Takes a snapshot of the auth store's current record; later sign-ins don't alter it.
 */
#include "features/shared/data/models/signed_in_user.h"

using namespace Qt::StringLiterals;

SignedInUser SignedInUser::of(pb::PbClient &client)
{
    const auto record = client.authStore().record();
    if (!record)
        return {};
    return {record->id(), record->getString(u"role"_s)};
}
