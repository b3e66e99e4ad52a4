#pragma once
#include "core/pocketbase/pb_client.h"

#include <QString>

// Who is signed in on a client, as the features that fit a page to the person read it: the
// account's id and its role as stored ("admin", "dispatcher", ...). Both empty while nobody is.
struct SignedInUser {
    QString id;
    QString role;

    static SignedInUser of(pb::PbClient &client);
    bool operator==(const SignedInUser &) const = default;
};
