#pragma once
// Small helpers for driving widgets in these tests.
#include "support/wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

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

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace widgettest
