#pragma once
#include <QString>
#include <any>

class QWidget;
class Router;

// Pushes a record's edit page over `page`, a detail page that never reads its record again: once
// the edit is saved (popped with true) and `page` is on top once more, `page` closes with true,
// making way for the list below it, which reads the record anew.
void pushEditThenClose(Router &router, QWidget *page, const QString &location, std::any payload);
