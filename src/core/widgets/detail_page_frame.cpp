/*
 * Builds the parts of a detail page: its outer column, the bar on top and the scrolling body
 * below. A page calls pageColumn() first and passes the result to the other helpers, which add to
 * it. Widgets are created without a parent and get one when they are placed.
 */
#include "core/widgets/detail_page_frame.h"

#include "core/router/router.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/narrow_body.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout *addScrollingDetail(QVBoxLayout *page, QWidget *header, QMargins margins, int spacing)
{
    const ScrollingDetail body = scrollingDetail(header, margins, spacing);
    page->addWidget(body.scroll, 1);
    return body.column;
}

ScrollingDetail scrollingDetail(QWidget *header, QMargins margins, int spacing)
{
    // The outer column has no margins, so the header reaches the edges of the body while the
    // margins apply to the content alone.
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (header)
        column->addWidget(header);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(margins);
    contentColumn->setSpacing(spacing);
    column->addWidget(content, 1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The layouts are complete before this call, as QScrollArea requires; it takes ownership of
    // the widget.
    scroll->setWidget(new NarrowBody(inner));
    return {scroll, contentColumn};
}

DetailBar addDetailBar(QVBoxLayout *page, const QString &title, Router &router, const bool *busy,
                       std::function<void()> onEdit, std::function<void()> onDelete,
                       const std::function<void(AppBar *)> &addActions)
{
    auto *bar = new AppBar(title);
    // The back action keeps both pointers and reads *busy anew on each use, so the router and the
    // flag must outlive the bar.
    Router *shown = &router;
    bar->setBackAction([shown, busy] {
        if (!busy || !*busy)
            shown->pop();
    });
    if (addActions)
        addActions(bar);
    QToolButton *edit = bar->addAction(u"edit"_s, u"Bearbeiten"_s, std::move(onEdit));
    QToolButton *remove = bar->addAction(u"delete"_s, u"Löschen"_s, std::move(onDelete));
    page->addWidget(bar);
    return {bar, edit, remove};
}
