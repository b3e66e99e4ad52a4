#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

// The place of a timeline on a page. A timeline lives only while it is on screen: start() makes
// a new one (for the current week), stop() removes it, and its state holder is closed with it.
class TimelineHost : public QWidget
{
    Q_OBJECT
public:
    using Make = std::function<QWidget *()>;

    explicit TimelineHost(Make make, QWidget *parent = nullptr);

    void start();
    void stop();
    // start() when shown is true and no timeline is there, else stop().
    void keepWhile(bool shown);
    QWidget *current() const { return m_current; }

private:
    Make m_make;
    QPointer<QWidget> m_current;
};
