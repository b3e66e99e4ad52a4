#pragma once
// Lets whoever started a request stop it: the request drops its connection at once and fails.
#include <QObject>

class AbortSignal : public QObject
{
    Q_OBJECT
public:
    void abort()
    {
        if (m_aborted)
            return;
        m_aborted = true;
        Q_EMIT aborted();
    }
    bool isAborted() const { return m_aborted; }

Q_SIGNALS:
    void aborted();

private:
    bool m_aborted = false;
};
