#pragma once
#include <QString>

namespace pb
{

// What a screen shows of a failure text: a record-server failure (ClientException::what(), also
// inside a longer text) becomes "Fehler <status>: <server message>", or a connection notice when
// no answer came; any other text comes back unchanged. Addresses and raw JSON never show.
QString errorText(const QString &failure);

// A message of the record server as staff read it: the server's own English answers (a record
// gone, a refused write, a missing value) in German; the office's texts come back unchanged.
QString serverText(const QString &message);

} // namespace pb
