#pragma once
#include <QMargins>
#include <QString>
#include <functional>

class AppBar;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Router;

// The page's own column under its app bar: no margins, no spacing.
QVBoxLayout *pageColumn(QWidget *page);

// The scrolling body of a detail page below its bar, kept narrow: an optional header (a map)
// over the content column, which is handed back for the page to fill.
QVBoxLayout *addScrollingDetail(QVBoxLayout *page, QWidget *header,
                                QMargins margins = QMargins(16, 16, 16, 16), int spacing = 8);

// The same body not yet placed, for a page that shows it in its state panel once the record is
// read.
struct ScrollingDetail {
    QScrollArea *scroll;
    QVBoxLayout *column;
};
ScrollingDetail scrollingDetail(QWidget *header, QMargins margins = QMargins(16, 16, 16, 16),
                                int spacing = 8);

struct DetailBar {
    AppBar *bar;
    QToolButton *edit;
    QToolButton *remove;
};
// The app bar of a record's detail page, added to the page's column: the title, the back button
// (which stays put while *busy, a delete waiting for the server; with no busy it never waits),
// the page's own actions (addActions), "Bearbeiten" and "Löschen".
DetailBar addDetailBar(QVBoxLayout *page, const QString &title, Router &router, const bool *busy,
                       std::function<void()> onEdit, std::function<void()> onDelete,
                       const std::function<void(AppBar *)> &addActions = {});
