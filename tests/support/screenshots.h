#pragma once
// Views of a window kept as PNG files when BRANTEL_SCREENSHOT_DIR is set, to look at as the user
// would (run under xvfb-run to see the fonts of a real screen).
#include "support/wait.h"

#include <QDir>
#include <QSize>
#include <QWidget>
#include <functional>

namespace testsupport
{

// The window (and an open dialog beside it) at 1280 and 600 px wide as <name>_<width>.png and
// <name>_dialog_<width>.png; `atWidth` checks the view at each width. The window gets its size back.
inline void shoot(QWidget &window, const QString &name, QWidget *dialog = nullptr,
                  const std::function<void(int width)> &atWidth = {})
{
    const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QSize before = window.size();
    for (const int width : {1280, 600}) {
        window.resize(width, 800);
        settle();
        window.grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(width));
        if (dialog)
            dialog->grab().save(QStringLiteral("%1/%2_dialog_%3.png").arg(dir, name).arg(width));
        if (atWidth)
            atWidth(width);
    }
    window.resize(before);
    settle();
}

} // namespace testsupport
