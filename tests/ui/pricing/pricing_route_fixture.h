#pragma once
// The /pricing route in a router of its own, signed in as a dispatcher on the test server, with
// the price lists loaded.
#include "app/routes.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/pricing/data/repositories/pricing_repository.h"
#include "features/pricing/presentation/pages/pricing_list_page.h"
#include "support/route_fixture.h"

#include <QLineEdit>

struct PricingRoute : testsupport::RouteFixture<PricingListPage, PricingRepository, ArticleRepository> {
    PricingRoute()
        : RouteFixture({.initialLocation = QStringLiteral("/pricing"),
                        .shellRoutes = {pricingRoute()},
                        .windowSize = {900, 900}})
    {
    }
};

// The text field of a form.
inline QLineEdit *lineOf(Form *form, const QString &key)
{
    return static_cast<TextFormField *>(form->field(key))->lineEdit();
}

// The record as the server holds it.
inline QJsonObject stored(const QString &collection, const QString &id)
{
    return testsupport::TestServer::shared().getRecord(collection, id);
}
