#pragma once
#include "core/pocketbase/pb_client.h"
#include "core/storage/secure_store.h"

#include <memory>

// What every builder page is made from: the session's record-server client, on which each page
// makes its own repository, and the secure store that keeps the recovery copy.
class OfferBuilderServices
{
public:
    explicit OfferBuilderServices(
        pb::PbClient &pb, std::shared_ptr<SecureStore> store = std::make_shared<KeychainSecureStore>())
        : m_pb(&pb), m_store(std::move(store))
    {
    }

    pb::PbClient &pb() const { return *m_pb; }
    SecureStore &store() const { return *m_store; }

private:
    pb::PbClient *m_pb;
    std::shared_ptr<SecureStore> m_store;
};
