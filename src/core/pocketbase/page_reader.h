#pragma once
#include "core/pocketbase/pb_client.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

namespace pb
{

// The pages of a full list as RecordService::getFullList reads them, each handed to `take` in order
// as soon as it is there, while the pages after it are still on their way: what is made of them is
// ready when the last page is. A throw from `take` ends the read with that failure.
QCoro::Task<> forEachPage(PbClient &client, QString collection, QueryOptions options,
                          std::function<void(QList<RecordModel> &&)> take, int batch = 1000);

// Waits for what is made of a list's pages off the main thread (SerialWork::done()). The client may
// end meanwhile, as when its page closes: then the wait ends with an abort, as a wait for an answer
// does, so that the reader does not go on with a client that is gone.
QCoro::Task<> finishedWork(PbClient &client, QFuture<void> work);

} // namespace pb
