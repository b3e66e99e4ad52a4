#include "app/placeholder_page.h"

#include "core/widgets/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(QString title, QWidget *parent) : QWidget(parent), m_title(std::move(title))
{
    setAccessibleName(m_title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The bar and the label are created without a parent; adding them to the layout of this page
    // makes the page their owner.
    layout->addWidget(new AppBar(m_title));
    auto *text = new QLabel(QStringLiteral("Diese Seite folgt in Kürze."));
    text->setAccessibleName(text->text());
    text->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(text);
    layout->addStretch();
}

RouteDef placeholderRoute(QString path, QString title, QList<RouteDef> children)
{
    // The title is moved into the lambda, which copies it for each page, so the route can build
    // its page repeatedly.
    return RouteDef{
        std::move(path),
        [title = std::move(title)](PageContext &) -> QWidget * { return new PlaceholderPage(title); },
        std::move(children)};
}

RouteDef placeholderRecordRoutes(QString path, QString listTitle, QString newTitle, QString recordTitle,
                                 QString editTitle)
{
    // Each child holds only its own segment, so "edit" is nested in ":id" to give path/:id/edit.
    return placeholderRoute(
        std::move(path), std::move(listTitle),
        {placeholderRoute(QStringLiteral("new"), std::move(newTitle)),
         placeholderRoute(QStringLiteral(":id"), std::move(recordTitle),
                          {placeholderRoute(QStringLiteral("edit"), std::move(editTitle))})});
}
