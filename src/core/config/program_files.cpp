#include "core/config/program_files.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Read from the kernel's link to the running program, which needs no application object: the
// fonts are registered while the toolkit starts.
const QString &prefix()
{
    static const QString path = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/.."));
    }();
    return path;
}

} // namespace

namespace programfiles
{

QString dataDir()
{
    return prefix() + QStringLiteral("/share/brantel");
}

QString moduleDir()
{
    return prefix() + QStringLiteral("/lib/brantel");
}

} // namespace programfiles
