#pragma once
// Random texts for record ids, keys and generated passwords, from the platform's secure source.
#include <QString>

// length characters drawn uniformly from alphabet (BMP characters). Throws
// std::invalid_argument for an empty alphabet when length > 0; length <= 0 gives "".
QString randomString(int length, const QString &alphabet);
// 15 characters a-z0-9, the form of a record server id.
QString randomRecordId();
// length characters 0-9a-f.
QString randomHex(int length);
