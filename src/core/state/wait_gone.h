#pragma once
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

// Fires once its watched object is destroyed. QCoro drops a wait on a signal whose sender goes
// away, so the wait is on this object instead.
class GoneSignal : public QObject
{
    Q_OBJECT
public:
    explicit GoneSignal(QObject *watched) { connect(watched, &QObject::destroyed, this, &GoneSignal::gone); }
Q_SIGNALS:
    void gone();
};

// Resumes on a later turn of the event loop once `object` is gone (at once when it is already).
inline QCoro::Task<> waitGone(QPointer<QObject> object)
{
    if (!object)
        co_return;
    GoneSignal watch(object.data());
    co_await qCoro(&watch, &GoneSignal::gone);
}
