#pragma once
#include "core/widgets/app_scaffold.h"

#include <QList>
#include <QString>

// The program's sections in the rail's order: what the frame shows, where each goes, which paths
// select it and which only administrators may open. The router and the frame both read this one
// table.
const QList<NavSection> &navigationSections();

// The section a path belongs to: the first whose prefix the path begins with, in table order
// (0, "Karte", when none claims it).
int sectionIndexFor(const QString &path);

// Whether the path lies in a section only administrators may use.
bool isAdminOnlyPath(const QString &path);
