/*
 * An event filter on the window and the child widgets it has at the call waits for the first paint
 * event.
 */
#pragma once
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

// Writes "frame" on stdout after the first paint of the window's contents, then quits.
inline void reportFirstFrame(QWidget *window)
{
    struct Filter : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !done) {
                done = true;
                // The filter sees the event before the widget has painted, so the report is queued
                // and runs once control is back in the event loop.
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        std::fputs("frame\n", stdout);
                        std::fflush(stdout);
                        QApplication::quit();
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
        bool done = false;
    };
    auto *filter = new Filter;
    filter->setParent(window);
    for (auto *widget : window->findChildren<QWidget *>())
        widget->installEventFilter(filter);
    window->installEventFilter(filter);
}
