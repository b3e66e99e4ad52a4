#pragma once
#include <QString>

// The program's own files lie beside it in one layout, in the build tree as under /usr:
// <prefix>/bin/brantel (or a tool or test one folder below <prefix>), <prefix>/lib/brantel for its
// modules, <prefix>/share/brantel for its fonts. Found from the running program, so an installed
// program never looks into the folder it was built in.
namespace programfiles
{
// <prefix>/share/brantel
QString dataDir();
// <prefix>/lib/brantel
QString moduleDir();
} // namespace programfiles
