#pragma once
// Small helpers for driving widgets in these tests.
#include "support/wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace widgettest
{

using testsupport::settle;

// The visible button a user (or a screen reader) finds by what it reads.
inline QAbstractButton *button(QWidget *root, const QString &accessibleName)
{
    for (auto *candidate : root->findChildren<QAbstractButton *>())
        if (candidate->accessibleName() == accessibleName && candidate->isVisible())
            return candidate;
    return nullptr;
}

// A plain shown window of 800 × 600 to be the parent of what a test opens.
struct ParentWindow {
    ParentWindow()
    {
        widget.resize(800, 600);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    QWidget widget;
};

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace widgettest
