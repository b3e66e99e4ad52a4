#include "core/widgets/form/form_page_frame.h"

#include "core/router/router.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/narrow_body.h"

#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout *addFormPageBar(QWidget *page, const QString &title, Router &router)
{
    page->setAccessibleName(title);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(title);
    bar->setBackAction([&router] { router.pop(); });
    layout->addWidget(bar);
    return layout;
}

void addScrollingForm(QVBoxLayout *column, QWidget *form)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(form));
    column->addWidget(scroll, 1);
}
