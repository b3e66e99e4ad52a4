#pragma once
// Runs a scope under another local time zone (TZ), restored afterwards, so that a reading or a
// filter that slipped into local time shows.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport
{

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace testsupport
