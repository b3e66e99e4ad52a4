/*
 * Reads and creates the remembered number plates, with client and site expanded in both answers.
 * remember only builds a body and hands it to create.
 */
#include "features/weighing/data/repositories/number_plate_repository.h"

using namespace Qt::StringLiterals;

namespace
{
const QString platesCollection = u"number_plates"_s;
const QString platesExpand = u"client,construction_site"_s;
} // namespace

QCoro::Task<QList<NumberPlateModel>> NumberPlateRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"number_plate"_s;
    options.expand = platesExpand;
    options.skipTotal = true;
    const auto records = co_await pb().collection(platesCollection).getFullList(options);
    co_return pb::modelsOf<NumberPlateModel>(records);
}

QCoro::Task<NumberPlateModel> NumberPlateRepository::create(QJsonObject body) const
{
    // Without this the created plate would come back with bare ids, unlike the entries of getAll.
    pb::QueryOptions options;
    options.expand = platesExpand;
    return createModel<NumberPlateModel>(platesCollection, std::move(body), std::move(options));
}

QCoro::Task<NumberPlateModel> NumberPlateRepository::remember(QString plate, QString clientId,
                                                              QString siteId) const
{
    // No lookup comes first: each call sends a create, also for a plate already in the list.
    return create(numberPlateBody({.numberPlate = plate, .client = clientId, .constructionSite = siteId}));
}
