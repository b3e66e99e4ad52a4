#pragma once
// Work handed over piece by piece that runs off the main thread, each piece after the ones handed
// over before it. A long list's pages are made into models there while the main thread takes the
// next pages off the network, so that a page's arrival is not kept waiting behind the models of
// the one before.
#include <QFuture>

#include <functional>

class SerialWork
{
public:
    SerialWork();
    ~SerialWork();
    SerialWork(const SerialWork &) = delete;
    SerialWork &operator=(const SerialWork &) = delete;

    // How many of these are alive on any thread: a list whose pages are all in may still be making
    // its models, so "no request in flight" alone does not mean the list has been handed over.
    static int inProgress();

    // Runs job on the worker thread once the jobs added before it have run. What a job touches
    // belongs to it and to the jobs after it until done() has finished.
    void add(std::function<void()> job);
    // Finishes once every job added so far has run, at once when none was. A job's throw is
    // passed on there, and the jobs after it do not run.
    QFuture<void> done() const { return m_chain; }

private:
    QFuture<void> m_chain = QtFuture::makeReadyFuture();
};
