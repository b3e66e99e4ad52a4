#pragma once
#include "core/pocketbase/pb_client.h"

// What every record repository starts from: the session's record-server client, kept as given;
// a repository does no work at construction.
class RepositoryBase
{
public:
    explicit RepositoryBase(pb::PbClient &pb) : m_pb(&pb) {}

protected:
    pb::PbClient &pb() const { return *m_pb; }

private:
    pb::PbClient *m_pb;
};
