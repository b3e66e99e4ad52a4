#pragma once
// What the list and map benchmarks share: the median and percentiles of a run's rounds, a watch for the first
// paint of a card list that has rows, and a client signed in to a private record server.
#include "core/pocketbase/pb_client.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "support/test_server.h"

#include <QEvent>
#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value below which the share q (0..1) of the values lies, by nearest rank; 1 is the largest.
inline double percentile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// Install on the list's viewport: painted turns true with the first paint that shows rows.
struct FirstCards : QObject {
    CardListView *view = nullptr;
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && view && view->cardModel()->rowCount() > 0)
            painted = true;
        return false;
    }
};

// The session of a new user of the role on the server, for a PbClient of the benchmark's own.
inline std::shared_ptr<pb::AuthStore> signedInStore(testsupport::PrivateServer &server,
                                                    const QString &role = QStringLiteral("dispatcher"))
{
    const auto user = server.createUser(role);
    const auto auth = server.signIn(user.email);
    auto store = std::make_shared<pb::AuthStore>();
    store->save(auth.value(QStringLiteral("token")).toString(),
                pb::RecordModel(auth.value(QStringLiteral("record")).toObject()));
    return store;
}
